// kernel32's file-system functions: CreateDirectoryA, GetFileAttributesA,
// and files opened with CreateFileA and read with ReadFile (CloseHandle is
// with the other kernel objects). Paths are held to MAX_PATH, reserved
// device names reach their devices, and an open that conflicts with the
// sharing of an earlier one fails (file_sharing.h).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "winload/observed/faults.h"
#include "winload/win32/kernel_objects.h"
#include "winload/win32/last_error.h"
#include "winload/win32/win32_errors.h"
#include "winload/win32/win32_modules.h"
#include "winload/win32/windows_paths.h"

namespace winload::kernel32 {

namespace {

struct LargeInteger {
  std::uint32_t low;
  std::int32_t high;
};

std::shared_ptr<KernelObject> fileOf(HANDLE handle) {
  std::shared_ptr<KernelObject> object = objectOf(handle);
  return object != nullptr && object->kind == KernelObject::Kind::file ? object : nullptr;
}

// open(2)'s flags for an access and a disposition the caller checked.
int openFlags(DWORD access, DWORD disposition) {
  const bool reads = (access & access::genericRead) != 0;
  const bool writes = (access & access::genericWrite) != 0;
  int flags = reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY;
  switch (disposition) {
    case creation::createNew: flags |= O_CREAT | O_EXCL; break;
    case creation::createAlways: flags |= O_CREAT | O_TRUNC; break;
    case creation::openAlways: flags |= O_CREAT; break;
    case creation::truncateExisting: flags |= O_TRUNC; break;
    default: break;
  }
  return flags | O_NONBLOCK | O_CLOEXEC;
}

HANDLE insertFile(int descriptor, bool console, std::unique_ptr<SharedOpen> sharing) {
  auto file = std::make_shared<KernelObject>();
  file->kind = KernelObject::Kind::file;
  file->descriptor = descriptor;
  file->console = console;
  file->sharing = std::move(sharing);
  return insertHandle(std::move(file), false);
}

}  // namespace

// One directory, not its parents; ERROR_ALREADY_EXISTS when the name exists
// (as a directory or a file), ERROR_PATH_NOT_FOUND when its parent is
// missing. A device name is no directory (ERROR_INVALID_NAME).
BOOL WINAPI CreateDirectoryA(const char* path, void* /*securityAttributes*/) {
  if (path == nullptr) return failWith(error::pathNotFound, FALSE_);
  const paths::HostPath host = paths::toHostPath(path, maxDirectoryPathLength);
  if (host.error != 0) return failWith(host.error, FALSE_);
  if (host.device != paths::Device::none) return failWith(error::invalidName, FALSE_);
  if (mkdir(host.path.c_str(), 0777) == 0) return TRUE_;
  const int failure = errno;
  return failWith(failure == ENOENT ? error::pathNotFound : win32ErrorOf(failure, host.path),
                  FALSE_);
}

// A regular file has FILE_ATTRIBUTE_ARCHIVE, as writing a file sets it on
// Windows; a device name reads as a file too (the caller must look at what
// CreateFileA opens).
DWORD WINAPI GetFileAttributesA(const char* path) {
  if (path == nullptr) return failWith(error::pathNotFound, attribute::invalid);
  const paths::HostPath host = paths::toHostPath(path);
  if (host.error != 0) return failWith(host.error, attribute::invalid);
  if (host.device != paths::Device::none) return attribute::archive;
  struct stat status;
  if (::stat(host.path.c_str(), &status) != 0) {
    return failWith(win32ErrorOf(errno, host.path), attribute::invalid);
  }
  if (S_ISDIR(status.st_mode)) return attribute::directory;
  return attribute::archive | ((status.st_mode & S_IWUSR) == 0 ? attribute::readOnly : 0);
}

// Files and the devices NUL and CON, for reading, writing or both. A
// directory cannot be opened (ERROR_ACCESS_DENIED, as without
// FILE_FLAG_BACKUP_SEMANTICS); nothing here ever blocks.
HANDLE WINAPI CreateFileA(const char* path, DWORD access, DWORD shareMode,
                          void* /*securityAttributes*/, DWORD disposition, DWORD /*flags*/,
                          HANDLE /*templateFile*/) {
  if (path == nullptr) return failWith(error::pathNotFound, invalidHandleValue);
  if ((access & ~(access::genericRead | access::genericWrite)) != 0 || access == 0 ||
      disposition < creation::createNew || disposition > creation::truncateExisting) {
    return failWith(error::invalidParameter, invalidHandleValue);
  }
  const paths::HostPath host = paths::toHostPath(path);
  if (host.error != 0) return failWith(host.error, invalidHandleValue);
  if (host.device == paths::Device::absent)
    return failWith(error::fileNotFound, invalidHandleValue);
  const bool console = host.device == paths::Device::console;
  const char* opened = console ? "/dev/null" : host.path.c_str();
  struct stat status;
  if (!console && ::stat(opened, &status) == 0 && S_ISDIR(status.st_mode)) {
    return failWith(error::accessDenied, invalidHandleValue);
  }
  auto sharing = std::make_unique<SharedOpen>();
  if (host.device == paths::Device::none) {
    if (const DWORD refused = sharing->admitPath(opened, access, shareMode); refused != 0)
      return failWith(refused, invalidHandleValue);
  }
  const int descriptor = ::open(opened, openFlags(access, disposition), 0666);
  if (descriptor < 0) return failWith(win32ErrorOf(errno, host.path), invalidHandleValue);
  if (host.device == paths::Device::none) {
    if (const DWORD refused = sharing->admit(descriptor, access, shareMode); refused != 0) {
      ::close(descriptor);
      return failWith(refused, invalidHandleValue);
    }
  }
  setLastError(error::success);
  return insertFile(descriptor, console, std::move(sharing));
}

DWORD WINAPI GetFileType(HANDLE handle) {
  const std::shared_ptr<KernelObject> file = fileOf(handle);
  if (file == nullptr) return failWith(error::invalidHandle, fileType::unknown);
  struct stat status;
  if (::fstat(file->descriptor, &status) != 0)
    return failWith(error::invalidHandle, fileType::unknown);
  setLastError(error::success);
  if (S_ISREG(status.st_mode)) return fileType::disk;
  if (S_ISCHR(status.st_mode)) return fileType::character;
  if (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)) return fileType::pipe;
  return fileType::unknown;
}

BOOL WINAPI GetFileSizeEx(HANDLE handle, LargeInteger* size) {
  const std::shared_ptr<KernelObject> file = fileOf(handle);
  if (file == nullptr) return failWith(error::invalidHandle, FALSE_);
  if (size == nullptr) return failWith(error::noAccess, FALSE_);
  struct stat status;
  if (::fstat(file->descriptor, &status) != 0) return failWith(error::invalidHandle, FALSE_);
  const auto bytes = static_cast<std::uint64_t>(status.st_size);
  size->low = static_cast<std::uint32_t>(bytes);
  size->high = static_cast<std::int32_t>(bytes >> 32);
  return TRUE_;
}

// Synchronous reads only; at the end of the file it succeeds with 0 bytes. A
// read of the console would wait for the user at the keyboard: a fault.
BOOL WINAPI ReadFile(HANDLE handle, void* buffer, DWORD toRead, DWORD* read, void* overlapped) {
  const std::shared_ptr<KernelObject> file = fileOf(handle);
  if (file == nullptr) return failWith(error::invalidHandle, FALSE_);
  if (overlapped != nullptr || (buffer == nullptr && toRead > 0)) {
    return failWith(error::invalidParameter, FALSE_);
  }
  if (file->console) recordFault("ReadFile of the console would wait for the keyboard");
  ssize_t got;
  do {
    got = ::read(file->descriptor, buffer, toRead);
  } while (got < 0 && errno == EINTR);
  if (got < 0) return failWith(error::accessDenied, FALSE_);
  if (read != nullptr) *read = static_cast<DWORD>(got);
  return TRUE_;
}

}  // namespace winload::kernel32

namespace winload {

std::span<ApiEntry> kernel32FileApis() {
  using namespace kernel32;
  static ApiEntry entries[] = {
      WINLOAD_API("KERNEL32.dll", CreateDirectoryA, stdcallFunction, faithful),
      WINLOAD_API("KERNEL32.dll", GetFileAttributesA, stdcallFunction, faithful),
      WINLOAD_API("KERNEL32.dll", CreateFileA, stdcallFunction, faithful),
      WINLOAD_API("KERNEL32.dll", GetFileType, stdcallFunction, faithful),
      WINLOAD_API("KERNEL32.dll", GetFileSizeEx, stdcallFunction, faithful),
      WINLOAD_API("KERNEL32.dll", ReadFile, stdcallFunction, faithful),
  };
  return entries;
}

}  // namespace winload
