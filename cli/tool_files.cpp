#include "cli/tool_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/unique_array.h"
#include "posix/file_descriptor.h"

namespace quorvane::cli {

namespace {

// What one read asks for: well within the cache, and few reads for a file
// of megabytes.
constexpr std::size_t readChunk = std::size_t{256} << 10;

std::string quoted(const std::string& name) {
  return name == standardStream ? std::string("standard input") : "'" + name + "'";
}

[[noreturn]] void fail(std::string_view verb, const std::string& what, int error) {
  throw ToolFailure("cannot " + std::string(verb) + " " + what + ": " + std::strerror(error));
}

// Reads until end of file or `maxBytes`. A regular file's size is known,
// so the text's memory is allocated once. The reads go through a buffer
// that stays in the cache and are appended from there: reading straight
// into the text would have it filled with zeros first, which writes all of
// its fresh memory once more.
std::string readAll(int descriptor, const std::string& what, std::size_t maxBytes) {
  struct stat status;
  if (::fstat(descriptor, &status) != 0) fail("read", what, errno);
  if (S_ISDIR(status.st_mode)) fail("read", what, EISDIR);
  std::string bytes;
  if (S_ISREG(status.st_mode)) {
    bytes.reserve(std::min(static_cast<std::size_t>(status.st_size), maxBytes));
  }
  const auto buffer = makeUniqueForOverwrite<char[]>(readChunk);
  while (bytes.size() < maxBytes) {
    const ssize_t got =
        ::read(descriptor, buffer.get(), std::min(readChunk, maxBytes - bytes.size()));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) fail("read", what, errno);
    if (got == 0) break;
    bytes.append(buffer.get(), static_cast<std::size_t>(got));
  }
  return bytes;
}

void writeAll(int descriptor, std::string_view bytes, const std::string& what) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) fail("write", what, errno);
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace

std::string readInput(const std::string& name, std::size_t maxBytes) {
  if (name == standardStream) return readAll(STDIN_FILENO, quoted(name), maxBytes);
  const FileDescriptor file(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) fail("read", quoted(name), errno);
  return readAll(file.get(), quoted(name), maxBytes);
}

bool writesOverAnInput(const std::string& output, const std::vector<std::string>& inputs) {
  struct stat written;
  if (output == standardStream || ::stat(output.c_str(), &written) != 0) return false;
  for (const std::string& input : inputs) {
    struct stat read;
    if (input != standardStream && ::stat(input.c_str(), &read) == 0 &&
        read.st_dev == written.st_dev && read.st_ino == written.st_ino) {
      return true;
    }
  }
  return false;
}

void writeOutput(const std::string& name, std::string_view bytes) {
  if (name == standardStream) return writeAll(STDOUT_FILENO, bytes, "standard output");
  FileDescriptor file(::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (file.get() < 0) fail("write", quoted(name), errno);
  writeAll(file.get(), bytes, quoted(name));
  if (file.close() != 0) fail("write", quoted(name), errno);
}

void writeStandardError(std::string_view bytes) {
  try {
    writeAll(STDERR_FILENO, bytes, "standard error");
  } catch (const ToolFailure&) {
    // Nowhere is left to tell of it.
  }
}

}  // namespace quorvane::cli
