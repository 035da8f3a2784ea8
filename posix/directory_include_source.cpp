#include "posix/directory_include_source.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>

#include "base/text_utils.h"
#include "posix/file_descriptor.h"

namespace quorvane {

namespace {

// The path with every symbolic link resolved, or nothing; `error` then
// holds the reason.
std::optional<std::string> resolved(const std::string& path, int& error) {
  const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr),
                                                         &std::free);
  if (real == nullptr) {
    error = errno;
    return std::nullopt;
  }
  return std::string(real.get());
}

struct ClosesDirectory {
  void operator()(DIR* directory) const { ::closedir(directory); }
};

using Status = IncludeLookup::Status;

bool isSeparator(char byte) { return byte == '/' || byte == '\\'; }

// Windows drops the trailing dots and spaces of a name: "util.txt. " opens
// "util.txt".
std::string_view withoutTrailingDotsAndSpaces(std::string_view component) {
  while (!component.empty() && (component.back() == '.' || component.back() == ' ')) {
    component.remove_suffix(1);
  }
  return component;
}

// Whether `path` exists (as itself: a link counts, wherever it leads); other
// failures than a missing entry leave their reason in `error`.
bool exists(const std::string& path, int& error) {
  struct stat status;
  if (::lstat(path.c_str(), &status) == 0) return true;
  if (errno != ENOENT && errno != ENOTDIR) error = errno;
  return false;
}

// The entry of `directory` that `component` names, found as the host's file
// system finds it: the exact name; else the name without its trailing dots
// and spaces; else an entry equal to that ignoring case, the first in byte
// order when several are, so the choice never depends on the order the
// directory lists them in. Nothing when none matches.
std::optional<std::string> entryNamed(const std::string& directory, std::string_view component,
                                      int& error) {
  const std::string exact(component);
  if (exists(directory + "/" + exact, error)) return exact;
  const std::string trimmed(withoutTrailingDotsAndSpaces(component));
  if (trimmed.empty() || error != 0) return std::nullopt;
  if (trimmed != exact && exists(directory + "/" + trimmed, error)) return trimmed;

  const std::unique_ptr<DIR, ClosesDirectory> listing(::opendir(directory.c_str()));
  if (listing == nullptr) return std::nullopt;
  std::string wanted = trimmed;
  toLowerAscii(wanted);
  std::optional<std::string> first;
  while (const dirent* entry = ::readdir(listing.get())) {
    std::string name = entry->d_name;
    std::string folded = name;
    toLowerAscii(folded);
    if (folded == wanted && (!first || name < *first)) first = std::move(name);
  }
  return first;
}

// The path of `name` below `directory`, each component as entryNamed finds
// it; nothing when a component is not there, with the reason in `error`
// when the lookup itself failed.
std::optional<std::string> pathNamed(const std::string& directory, std::string_view name,
                                     int& error) {
  std::string path = directory;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = start;
    while (end < name.size() && !isSeparator(name[end])) ++end;
    const std::string_view component = name.substr(start, end - start);
    start = end + 1;
    if (component.empty()) continue;
    const std::optional<std::string> entry = entryNamed(path, component, error);
    if (!entry) return std::nullopt;
    path.append("/").append(*entry);
  }
  return path;
}

}  // namespace

IncludeLookup DirectoryIncludeSource::read(std::string_view name, std::size_t maxBytes) {
  IncludeLookup lookup;
  lookup.location = directory_ + "/";
  for (char byte : name) lookup.location.push_back(byte == '\\' ? '/' : byte);

  // The file, with every link followed, must lie below the directory, with
  // its links followed too: a link may not lead out of it.
  int error = 0;
  const std::optional<std::string> path = pathNamed(directory_, name, error);
  if (path) lookup.location = *path;
  const std::optional<std::string> root = path ? resolved(directory_, error) : std::nullopt;
  const std::optional<std::string> file = root ? resolved(*path, error) : std::nullopt;
  if (!file) {
    const bool missing = error == 0 || error == ENOENT || error == ENOTDIR;
    lookup.status = missing ? Status::Missing : Status::Unreadable;
    return lookup;
  }
  const std::string below = *root == "/" ? *root : *root + "/";
  if (!file->starts_with(below)) {
    lookup.status = Status::Refused;
    return lookup;
  }

  // Only a regular file is opened at all: opening a device can act on it,
  // and a pipe or socket could block the translation.
  struct stat status;
  if (::stat(file->c_str(), &status) != 0) {
    lookup.status = Status::Unreadable;
    return lookup;
  }
  if (!S_ISREG(status.st_mode)) {
    lookup.status = Status::NotAFile;
    return lookup;
  }
  if (static_cast<unsigned long long>(status.st_size) > maxBytes) {
    lookup.status = Status::TooLarge;
    return lookup;
  }
  const FileDescriptor descriptor(
      ::open(file->c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
  if (descriptor.get() < 0 || ::fstat(descriptor.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    lookup.status = Status::Unreadable;
    return lookup;
  }
  // The file may have grown since: never read more than one byte past the
  // bound.
  lookup.bytes.resize(std::min<std::size_t>(static_cast<std::size_t>(status.st_size), maxBytes) +
                      1);
  std::size_t got = 0;
  while (got < lookup.bytes.size()) {
    const ssize_t read =
        ::read(descriptor.get(), lookup.bytes.data() + got, lookup.bytes.size() - got);
    if (read < 0 && errno == EINTR) continue;
    if (read < 0) {
      lookup.status = Status::Unreadable;
      lookup.bytes.clear();
      return lookup;
    }
    if (read == 0) break;
    got += static_cast<std::size_t>(read);
  }
  lookup.bytes.resize(got);
  lookup.status = got > maxBytes ? Status::TooLarge : Status::Found;
  if (lookup.status != Status::Found) lookup.bytes.clear();
  return lookup;
}

}  // namespace quorvane
