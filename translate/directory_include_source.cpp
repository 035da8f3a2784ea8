#include "translate/directory_include_source.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>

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

class Descriptor {
 public:
  explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
  ~Descriptor() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return descriptor_; }

 private:
  int descriptor_;
};

using Status = IncludeLookup::Status;

}  // namespace

IncludeLookup DirectoryIncludeSource::read(std::string_view name, std::size_t maxBytes) {
  IncludeLookup lookup;
  std::string path = directory_;
  path.push_back('/');
  for (char byte : name) path.push_back(byte == '\\' ? '/' : byte);
  lookup.location = path;

  // The file, with every link followed, must lie below the directory, with
  // its links followed too: a link may not lead out of it.
  int error = 0;
  const std::optional<std::string> root = resolved(directory_, error);
  const std::optional<std::string> file = root ? resolved(path, error) : std::nullopt;
  if (!file) {
    lookup.status = error == ENOENT || error == ENOTDIR ? Status::Missing : Status::Unreadable;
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
  const Descriptor descriptor(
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
