// kernel32's functions on the handle of an open file, CreateFileA's or
// NtCreateFile's: GetFileType, GetFileSizeEx, GetFileInformationByHandle and
// ReadFile. A directory (opened with FILE_FLAG_BACKUP_SEMANTICS) and a link
// opened as itself (FILE_FLAG_OPEN_REPARSE_POINT) lie on the disk as files
// do; a directory has no data to read, and a link's own data is empty, as a
// Windows symbolic link's is.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "winload/observed/faults.h"
#include "winload/win32/file_attributes.h"
#include "winload/win32/kernel_objects.h"
#include "winload/win32/last_error.h"
#include "winload/win32/win32_modules.h"

namespace winload::kernel32 {

namespace {

struct LargeInteger {
  std::uint32_t low;
  std::int32_t high;
};

struct FileTime {
  DWORD low;
  DWORD high;
};

// BY_HANDLE_FILE_INFORMATION.
struct ByHandleFileInformation {
  DWORD attributes;
  FileTime creationTime;
  FileTime lastAccessTime;
  FileTime lastWriteTime;
  DWORD volumeSerialNumber;
  DWORD sizeHigh;
  DWORD sizeLow;
  DWORD numberOfLinks;
  DWORD indexHigh;
  DWORD indexLow;
};
static_assert(sizeof(ByHandleFileInformation) == 52);

std::shared_ptr<KernelObject> fileOf(HANDLE handle) {
  std::shared_ptr<KernelObject> object = objectOf(handle);
  return object != nullptr && object->kind == KernelObject::Kind::file ? object : nullptr;
}

bool isOnDisk(const struct stat& status) {
  return S_ISREG(status.st_mode) || S_ISDIR(status.st_mode) || S_ISLNK(status.st_mode);
}

// The bytes of the file's data: none for a directory or a link as itself.
std::uint64_t dataSize(const struct stat& status) {
  return S_ISREG(status.st_mode) ? static_cast<std::uint64_t>(status.st_size) : 0;
}

// 100-nanosecond intervals since 1601, Windows' FILETIME.
FileTime fileTimeOf(const struct timespec& time) {
  constexpr std::int64_t secondsFrom1601To1970 = 11644473600;
  const auto ticks = static_cast<std::uint64_t>((time.tv_sec + secondsFrom1601To1970) * 10000000 +
                                                time.tv_nsec / 100);
  return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

}  // namespace

DWORD WINAPI GetFileType(HANDLE handle) {
  const std::shared_ptr<KernelObject> file = fileOf(handle);
  if (file == nullptr) return failWith(error::invalidHandle, fileType::unknown);
  struct stat status;
  if (::fstat(file->descriptor, &status) != 0)
    return failWith(error::invalidHandle, fileType::unknown);
  setLastError(error::success);
  if (isOnDisk(status)) return fileType::disk;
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
  const std::uint64_t bytes = dataSize(status);
  size->low = static_cast<std::uint32_t>(bytes);
  size->high = static_cast<std::int32_t>(bytes >> 32);
  return TRUE_;
}

// For what lies on the disk: the attributes as GetFileAttributesA has them,
// the times (Linux keeps no creation time here: the last write's stands for
// it), the volume and file index from the device and inode (two names of one
// file have the same), the size and the number of names. Reading attributes
// is a right of its own: GENERIC_READ and FILE_READ_ATTRIBUTES have it,
// FILE_READ_DATA (FILE_LIST_DIRECTORY) alone does not (ERROR_ACCESS_DENIED).
// Devices and pipes are not modelled.
BOOL WINAPI GetFileInformationByHandle(HANDLE handle, ByHandleFileInformation* information) {
  const std::shared_ptr<KernelObject> file = fileOf(handle);
  if (file == nullptr) return failWith(error::invalidHandle, FALSE_);
  if (information == nullptr) return failWith(error::noAccess, FALSE_);
  if ((file->access & (access::genericRead | access::readAttributes)) == 0) {
    return failWith(error::accessDenied, FALSE_);
  }
  struct stat status;
  if (::fstat(file->descriptor, &status) != 0) return failWith(error::invalidHandle, FALSE_);
  if (!isOnDisk(status)) {
    recordFault("GetFileInformationByHandle of a device or pipe, which the loader does not model");
    return failWith(error::notSupported, FALSE_);
  }
  const std::uint64_t size = dataSize(status);
  const auto device = static_cast<std::uint64_t>(status.st_dev);
  const auto index = static_cast<std::uint64_t>(status.st_ino);
  information->attributes = attributesOf(status, file->linkToDirectory);
  information->creationTime = fileTimeOf(status.st_mtim);
  information->lastAccessTime = fileTimeOf(status.st_atim);
  information->lastWriteTime = fileTimeOf(status.st_mtim);
  information->volumeSerialNumber = static_cast<DWORD>(device ^ (device >> 32));
  information->sizeHigh = static_cast<DWORD>(size >> 32);
  information->sizeLow = static_cast<DWORD>(size);
  information->numberOfLinks = static_cast<DWORD>(status.st_nlink);
  information->indexHigh = static_cast<DWORD>(index >> 32);
  information->indexLow = static_cast<DWORD>(index);
  setLastError(error::success);
  return TRUE_;
}

// Synchronous reads only; at the end of the file it succeeds with 0 bytes. A
// directory cannot be read (ERROR_INVALID_FUNCTION); a link opened as itself
// reads as empty. A read of the console would wait for the user at the
// keyboard: a fault. So is a read without OVERLAPPED of a handle
// NtCreateFile opened for asynchronous I/O (without FILE_SYNCHRONOUS_IO_*):
// Windows would return before the read is done, and the loader does not
// model that.
BOOL WINAPI ReadFile(HANDLE handle, void* buffer, DWORD toRead, DWORD* read, void* overlapped) {
  const std::shared_ptr<KernelObject> file = fileOf(handle);
  if (file == nullptr) return failWith(error::invalidHandle, FALSE_);
  if (overlapped != nullptr || (buffer == nullptr && toRead > 0)) {
    return failWith(error::invalidParameter, FALSE_);
  }
  if (file->console) recordFault("ReadFile of the console would wait for the keyboard");
  if (file->asynchronous) {
    recordFault("ReadFile without OVERLAPPED of a handle opened for asynchronous I/O");
    return failWith(error::invalidParameter, FALSE_);
  }
  struct stat status;
  if (::fstat(file->descriptor, &status) != 0) return failWith(error::invalidHandle, FALSE_);
  if (S_ISDIR(status.st_mode)) return failWith(error::invalidFunction, FALSE_);
  ssize_t got = 0;
  if (!S_ISLNK(status.st_mode)) {
    do {
      got = ::read(file->descriptor, buffer, toRead);
    } while (got < 0 && errno == EINTR);
  }
  if (got < 0) return failWith(error::accessDenied, FALSE_);
  if (read != nullptr) *read = static_cast<DWORD>(got);
  return TRUE_;
}

}  // namespace winload::kernel32

namespace winload {

std::span<ApiEntry> kernel32FileHandleApis() {
  using namespace kernel32;
  static ApiEntry entries[] = {
      WINLOAD_API("KERNEL32.dll", GetFileType, stdcallFunction, faithful),
      WINLOAD_API("KERNEL32.dll", GetFileSizeEx, stdcallFunction, faithful),
      WINLOAD_API("KERNEL32.dll", GetFileInformationByHandle, stdcallFunction, faithful),
      WINLOAD_API("KERNEL32.dll", ReadFile, stdcallFunction, faithful),
  };
  return entries;
}

}  // namespace winload
