/*
 * Provides msvcrt's numbered file descriptors on top of the host's. open resolves the Windows
 * path, has the sharing admitted, opens the host file and stores a Descriptor; read and write look
 * that entry up, check its direction and convert line ends in text mode; close removes it. One
 * recursive lock covers the table and is held through the host calls too. Failures return -1 and
 * set crtErrno, and open also sets the Win32 last error when the path, the sharing or the host
 * refuses.
 */
#include "winload/msvcrt/crt_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "winload/msvcrt/crt_errno.h"
#include "winload/observed/faults.h"
#include "winload/observed/records.h"
#include "winload/win32/file_sharing.h"
#include "winload/win32/last_error.h"
#include "winload/win32/win32_errors.h"
#include "winload/win32/windows_paths.h"

namespace winload::crt_files {

namespace {

constexpr char ctrlZ = 0x1A;
constexpr int firstFileDescriptor = 3;
constexpr int descriptorLimit = 2048;  // msvcrt's _NHANDLE_

struct Descriptor {
  int host = -1;  // -1 for the console
  bool readable = false;
  bool writable = false;
  bool text = true;
  bool endOfFileSeen = false;  // a Ctrl-Z was read in text mode
  // Null for console entries; otherwise it lives as long as the table entry and goes when close
  // erases it.
  std::shared_ptr<SharedOpen> sharing;
};

// msvcrt locks each descriptor; one lock for the table does here.
std::recursive_mutex& lock() {
  static std::recursive_mutex mutex;
  return mutex;
}

// Descriptors 0, 1 and 2 start out as the console in text mode: 0 can be read, 1 and 2 written.
std::map<int, Descriptor>& descriptors() {
  static std::map<int, Descriptor> table = {
      {0, {-1, true, false, true, false, nullptr}},
      {1, {-1, false, true, true, false, nullptr}},
      {2, {-1, false, true, true, false, nullptr}},
  };
  return table;
}

// The pointer stays good while other entries come and go, as std::map does not move its elements,
// but not past the erasing of this one. Callers hold the lock.
Descriptor* find(int descriptor) {
  const auto found = descriptors().find(descriptor);
  return found == descriptors().end() ? nullptr : &found->second;
}

int failWithErrno(int number) {
  crtErrno() = number;
  return -1;
}

// Gives the lowest free number from 3 to 2047, or -1 when all are taken. The number is not
// reserved, so open keeps the lock until it has stored the entry. Closing 0, 1 or 2 does not put
// them up for reuse.
int freeDescriptor() {
  for (int candidate = firstFileDescriptor; candidate < descriptorLimit; ++candidate) {
    if (find(candidate) == nullptr) return candidate;
  }
  return -1;
}

// Reads one raw byte, or -1 at the end of the file or on failure.
int readOneByte(const Descriptor& descriptor) {
  // Unsigned, so that a byte 0xFF comes back as 255 and not as the -1 that means nothing was read.
  unsigned char byte = 0;
  return ::read(descriptor.host, &byte, 1) == 1 ? byte : -1;
}

// Translates raw bytes as msvcrt's text mode does, in place; the number of
// bytes kept.
unsigned translateTextRead(Descriptor& descriptor, char* bytes, unsigned count) {
  // kept never gets ahead of i, which is why the result can be written over the input.
  unsigned kept = 0;
  for (unsigned i = 0; i < count; ++i) {
    const char c = bytes[i];
    // What follows the Ctrl-Z in this chunk is dropped, and the flag makes later reads return 0.
    if (c == ctrlZ) {
      descriptor.endOfFileSeen = true;
      break;
    }
    if (c != '\r') {
      bytes[kept++] = c;
    } else if (i + 1 < count) {
      // The four bytes "a\r\nb" become the three bytes "a\nb"; a CR before anything else is kept.
      if (bytes[i + 1] == '\n') {
        bytes[kept++] = '\n';
        ++i;
      } else {
        bytes[kept++] = '\r';
      }
    } else {
      // A CR at the end of what was read: the next byte decides.
      const int next = readOneByte(descriptor);
      if (next == '\n') {
        bytes[kept++] = '\n';
      } else {
        bytes[kept++] = '\r';
        // The byte read ahead was not part of a line end, so the file position steps back for the
        // next read to get it.
        if (next >= 0) lseek(descriptor.host, -1, SEEK_CUR);
      }
    }
  }
  return kept;
}

bool writeAll(const Descriptor& descriptor, const char* bytes, std::size_t count) {
  if (descriptor.host < 0) {
    recordConsoleOutput(bytes, count);
    ::write(2, bytes, count);
    return true;
  }
  while (count > 0) {
    const ssize_t written = ::write(descriptor.host, bytes, count);
    // The host may take fewer bytes than asked, so the loop carries on with the rest until a write
    // makes no progress.
    if (written <= 0) return false;
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

int open(const char* windowsPath, const OpenMode& mode) {
  const paths::HostPath host = paths::toHostPath(windowsPath == nullptr ? "" : windowsPath);
  if (host.error != 0) {
    setLastError(host.error);
    return failWithErrno(crtErrnoOf(host.error));
  }
  if (host.device == paths::Device::absent) {
    setLastError(error::fileNotFound);
    return failWithErrno(crt_errno::noEntry);
  }
  // Taken before a number is chosen and held until the entry is stored, so two threads cannot pick
  // the same one.
  const std::lock_guard<std::recursive_mutex> guard(lock());
  const int descriptor = freeDescriptor();
  if (descriptor < 0) return failWithErrno(crt_errno::tooManyFiles);
  if (host.device == paths::Device::console) {
    descriptors()[descriptor] = {-1, mode.read, mode.write, mode.text, false, nullptr};
    return descriptor;
  }
  // fopen shares the file for reading and writing (_SH_DENYNO).
  const DWORD access =
      (mode.read ? access::genericRead : 0) | (mode.write ? access::genericWrite : 0);
  const DWORD shareMode = share::read | share::write;
  auto sharing = std::make_shared<SharedOpen>();
  if (host.device == paths::Device::none) {
    // Asked by path before the file is opened: a refusal after ::open would come too late to stop
    // O_CREAT or O_TRUNC from changing the file.
    if (const DWORD refused = sharing->admitPath(host.path.c_str(), access, shareMode)) {
      setLastError(refused);
      return failWithErrno(crt_errno::access);
    }
  }
  int flags = mode.read && mode.write ? O_RDWR : mode.write ? O_WRONLY : O_RDONLY;
  if (mode.append) flags |= O_APPEND;
  if (mode.create) flags |= O_CREAT;
  if (mode.truncate) flags |= O_TRUNC;
  const int hostDescriptor = ::open(host.path.c_str(), flags | O_CLOEXEC, 0666);
  if (hostDescriptor < 0) {
    const DWORD failure = win32ErrorOf(errno, host.path);
    setLastError(failure);
    return failWithErrno(crtErrnoOf(failure));
  }
  struct stat info;
  // Linux lets a directory be opened for reading, where Windows answers access denied, so it is
  // turned away here.
  if (fstat(hostDescriptor, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(hostDescriptor);
    setLastError(error::accessDenied);
    return failWithErrno(crt_errno::access);
  }
  if (host.device == paths::Device::none) {
    // Asked again for the file actually opened; on refusal the host descriptor is closed, since no
    // table entry owns it yet.
    if (const DWORD refused = sharing->admit(hostDescriptor, access, shareMode)) {
      ::close(hostDescriptor);
      setLastError(refused);
      return failWithErrno(crt_errno::access);
    }
  }
  descriptors()[descriptor] = {hostDescriptor, mode.read, mode.write,
                               mode.text,      false,     std::move(sharing)};
  return descriptor;
}

int read(int number, void* buffer, unsigned count) {
  const std::lock_guard<std::recursive_mutex> guard(lock());
  Descriptor* descriptor = find(number);
  if (descriptor == nullptr || !descriptor->readable) return failWithErrno(crt_errno::badFile);
  // No keyboard input is awaited: the attempt is recorded and the caller sees the end of the file.
  // A request for 0 bytes is not recorded.
  if (descriptor->host < 0 && count != 0) {
    recordFault("reading the console would wait for the keyboard");
    return 0;
  }
  if (count == 0 || descriptor->endOfFileSeen) return 0;
  auto* bytes = static_cast<char*>(buffer);
  while (true) {
    const ssize_t got = ::read(descriptor->host, bytes, count);
    if (got < 0) return failWithErrno(crt_errno::badFile);
    // Binary data goes back untouched, and a got of 0 is the end of the file in either mode.
    if (got == 0 || !descriptor->text) return static_cast<int>(got);
    const unsigned kept = translateTextRead(*descriptor, bytes, static_cast<unsigned>(got));
    // The count is taken after translation, so it can be below what the host delivered. It is 0
    // only when a Ctrl-Z came first, which the caller reads as the end.
    if (kept > 0 || descriptor->endOfFileSeen) return static_cast<int>(kept);
  }
}

int write(int number, const void* buffer, unsigned count) {
  const std::lock_guard<std::recursive_mutex> guard(lock());
  Descriptor* descriptor = find(number);
  if (descriptor == nullptr || !descriptor->writable) return failWithErrno(crt_errno::badFile);
  const auto* bytes = static_cast<const char*>(buffer);
  if (!descriptor->text) {
    return writeAll(*descriptor, bytes, count) ? static_cast<int>(count)
                                               : failWithErrno(crt_errno::noSpace);
  }
  std::string translated;
  // Room for one added CR per eight bytes; the string grows if there are more line ends.
  translated.reserve(count + count / 8);
  for (unsigned i = 0; i < count; ++i) {
    // "a\nb" goes out as four bytes and returns 3. A CR already in front of the LF is not noticed,
    // so "\r\n" is written as "\r\r\n".
    if (bytes[i] == '\n') translated.push_back('\r');
    translated.push_back(bytes[i]);
  }
  // The count is of the caller's bytes, not of the CRs added.
  return writeAll(*descriptor, translated.data(), translated.size())
             ? static_cast<int>(count)
             : failWithErrno(crt_errno::noSpace);
}

int close(int number) {
  const std::lock_guard<std::recursive_mutex> guard(lock());
  Descriptor* descriptor = find(number);
  if (descriptor == nullptr) return failWithErrno(crt_errno::badFile);
  // A console entry has no host descriptor to close, but its number is removed all the same.
  if (descriptor->host >= 0) ::close(descriptor->host);
  descriptors().erase(number);
  return 0;
}

}  // namespace winload::crt_files
