#include "posix/directory_include_source.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "base/text_utils.h"
#include "posix/file_descriptor.h"

namespace quorvane {

namespace {

using Status = IncludeLookup::Status;

// The components of a name or a link's target, "\" and "/" both separating,
// empty ones left out.
void appendComponents(std::deque<std::string>& components, std::string_view path, bool inFront) {
  std::vector<std::string> found;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !isPathSeparator(path[end])) ++end;
    if (end > start) found.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  if (inFront) {
    components.insert(components.begin(), found.begin(), found.end());
  } else {
    components.insert(components.end(), found.begin(), found.end());
  }
}

// Whether `directory` holds an entry `name` (as itself: a link counts,
// wherever it leads); other failures than a missing entry leave their reason
// in `error`.
bool holds(int directory, const std::string& name, int& error) {
  struct stat status;
  if (::fstatat(directory, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) return true;
  if (errno != ENOENT && errno != ENOTDIR) error = errno;
  return false;
}

struct ClosesDirectory {
  void operator()(DIR* directory) const { ::closedir(directory); }
};

// The entry of `directory` that `component` names, found as the host's file
// system finds it: the exact name; else the name without its trailing dots
// and spaces; else an entry equal to that ignoring case, the first in byte
// order when several are, so the choice never depends on the order the
// directory lists them in. Nothing when none matches. The listing reads the
// directory through its handle, and each entry is charged.
std::optional<std::string> entryNamed(int directory, std::string_view component, WorkBudget& budget,
                                      int& error) {
  const std::string exact(component);
  if (holds(directory, exact, error)) return exact;
  const std::string trimmed(withoutTrailingDotsAndSpaces(component));
  if (trimmed.empty() || error != 0) return std::nullopt;
  if (trimmed != exact && holds(directory, trimmed, error)) return trimmed;

  const int copy = ::fcntl(directory, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return std::nullopt;
  const std::unique_ptr<DIR, ClosesDirectory> listing(::fdopendir(copy));
  if (listing == nullptr) {
    ::close(copy);
    return std::nullopt;
  }
  std::string wanted = trimmed;
  toLowerAscii(wanted);
  std::optional<std::string> first;
  std::string folded;
  while (const dirent* entry = ::readdir(listing.get())) {
    budget.chargeScan(WorkBudget::directoryEntryCost);
    folded = entry->d_name;
    toLowerAscii(folded);
    if (folded == wanted && (!first || entry->d_name < *first)) first = entry->d_name;
  }
  return first;
}

// How many links one name may pass through, as the system allows.
constexpr int mostLinks = 40;

// The real path of the library directory, for a link written as an absolute
// path into it; nothing when it cannot be had.
std::optional<std::string> realPathOf(const std::string& directory) {
  const std::unique_ptr<char, decltype(&std::free)> real(::realpath(directory.c_str(), nullptr),
                                                         &std::free);
  if (real == nullptr) return std::nullopt;
  return std::string(real.get());
}

// Reads the regular file open at `file`, at most `maxBytes` + 1 bytes.
void readOpenFile(int file, std::size_t maxBytes, IncludeLookup& lookup) {
  struct stat status;
  if (::fstat(file, &status) != 0) {
    lookup.status = Status::Unreadable;
    return;
  }
  // Only a regular file is read at all: a pipe or socket could block the
  // translation, and a directory holds no code.
  if (!S_ISREG(status.st_mode)) {
    lookup.status = Status::NotAFile;
    return;
  }
  if (static_cast<unsigned long long>(status.st_size) > maxBytes) {
    lookup.status = Status::TooLarge;
    return;
  }
  // The file may have grown since: never read more than one byte past the
  // bound.
  lookup.bytes.resize(std::min<std::size_t>(static_cast<std::size_t>(status.st_size), maxBytes) +
                      1);
  std::size_t got = 0;
  while (got < lookup.bytes.size()) {
    const ssize_t read = ::read(file, lookup.bytes.data() + got, lookup.bytes.size() - got);
    if (read < 0 && errno == EINTR) continue;
    if (read < 0) {
      lookup.status = Status::Unreadable;
      lookup.bytes.clear();
      return;
    }
    if (read == 0) break;
    got += static_cast<std::size_t>(read);
  }
  lookup.bytes.resize(got);
  lookup.status = got > maxBytes ? Status::TooLarge : Status::Found;
  if (lookup.status != Status::Found) lookup.bytes.clear();
}

// The status a failed system call stands for.
Status statusOf(int error) {
  return error == 0 || error == ENOENT || error == ENOTDIR ? Status::Missing : Status::Unreadable;
}

}  // namespace

IncludeLookup DirectoryIncludeSource::read(std::string_view name, std::size_t maxBytes,
                                           WorkBudget& budget) {
  IncludeLookup lookup;
  lookup.location = directory_ + "/";
  for (char byte : name) lookup.location.push_back(byte == '\\' ? '/' : byte);

  // The directories walked through, the library first: a ".." in a link's
  // target goes back to the one before, never above the library.
  std::vector<FileDescriptor> walked;
  std::vector<std::string> walkedNames;
  walked.emplace_back(::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (walked.back().get() < 0) {
    lookup.status = statusOf(errno);
    return lookup;
  }
  std::deque<std::string> pending;
  appendComponents(pending, name, false);
  int links = 0;
  while (!pending.empty()) {
    const std::string component = std::move(pending.front());
    pending.pop_front();
    if (component == ".") continue;
    if (component == "..") {  // only ever from a link's target
      if (walked.size() == 1) {
        lookup.status = Status::Refused;
        return lookup;
      }
      walked.pop_back();
      walkedNames.pop_back();
      continue;
    }
    const int directory = walked.back().get();
    int error = 0;
    const std::optional<std::string> entry = entryNamed(directory, component, budget, error);
    if (!entry) {
      lookup.status = statusOf(error);
      return lookup;
    }
    struct stat status;
    if (::fstatat(directory, entry->c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      lookup.status = statusOf(errno);
      return lookup;
    }
    if (S_ISLNK(status.st_mode)) {
      // Walked like the name: its components go in front of those left.
      std::string target(static_cast<std::size_t>(PATH_MAX), '\0');
      const ssize_t length = ::readlinkat(directory, entry->c_str(), target.data(), target.size());
      if (length < 0 || static_cast<std::size_t>(length) >= target.size() || ++links > mostLinks) {
        lookup.status = Status::Unreadable;
        return lookup;
      }
      target.resize(static_cast<std::size_t>(length));
      if (target.starts_with("/")) {
        // Only a path into the library leads anywhere: from the library on.
        const std::optional<std::string> root = realPathOf(directory_);
        const std::string below = root && *root != "/" ? *root + "/" : "/";
        if (!root || !(target.starts_with(below) || target == *root)) {
          lookup.status = Status::Refused;
          return lookup;
        }
        walked.erase(walked.begin() + 1, walked.end());
        walkedNames.clear();
        target.erase(0, std::min(target.size(), below.size()));
      }
      appendComponents(pending, target, true);
      continue;
    }
    if (pending.empty() && !S_ISREG(status.st_mode)) {
      // Never opened: opening a device can act on it. Named as found, as a
      // file would be.
      lookup.status = Status::NotAFile;
      lookup.location = directory_;
      for (const std::string& part : walkedNames) lookup.location.append("/").append(part);
      lookup.location.append("/").append(*entry);
      return lookup;
    }
    // Never follows a link: one swapped in since the look above fails to
    // open, and the name is read no further.
    const int flags = pending.empty() ? O_RDONLY | O_NONBLOCK | O_NOCTTY : O_RDONLY | O_DIRECTORY;
    FileDescriptor opened(::openat(directory, entry->c_str(), flags | O_NOFOLLOW | O_CLOEXEC));
    if (opened.get() < 0) {
      lookup.status = errno == ELOOP ? Status::Refused : statusOf(errno);
      return lookup;
    }
    walked.push_back(std::move(opened));
    walkedNames.push_back(*entry);
  }
  if (walkedNames.empty()) {
    lookup.status = Status::NotAFile;  // the library directory itself
    return lookup;
  }
  lookup.location = directory_;
  for (const std::string& part : walkedNames) lookup.location.append("/").append(part);
  readOpenFile(walked.back().get(), maxBytes, lookup);
  return lookup;
}

}  // namespace quorvane
