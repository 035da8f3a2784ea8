// kernel32's functions that name a file by its path: CreateDirectoryA,
// GetFileAttributesA and CreateFileA (what is done with an open file's handle
// is in kernel32_file_handles.cpp, CloseHandle with the other kernel
// objects). Paths are held to MAX_PATH, reserved device names reach their
// devices, an open that conflicts with the sharing of an earlier one fails
// (file_sharing.h), and a Linux symbolic link stands for a reparse point
// (file_attributes.h).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "winload/observed/faults.h"
#include "winload/win32/file_attributes.h"
#include "winload/win32/kernel_objects.h"
#include "winload/win32/last_error.h"
#include "winload/win32/win32_errors.h"
#include "winload/win32/win32_modules.h"
#include "winload/win32/windows_paths.h"

namespace winload::kernel32 {

namespace {

// What CreateFileA models. Windows offers more (other access rights,
// attributes, FILE_FLAG_OVERLAPPED, ...); the loader would get them wrong
// without a word, so they are a fault of the test, not a failure the DLL
// sees.
constexpr DWORD modelledAccess = access::genericRead | access::genericWrite | access::readData;
constexpr DWORD modelledFlags =
    attribute::normal | fileFlag::backupSemantics | fileFlag::openReparsePoint;

bool readsData(DWORD access) { return (access & (access::genericRead | access::readData)) != 0; }
bool writesData(DWORD access) { return (access & access::genericWrite) != 0; }

// open(2)'s flags for a file's access and a disposition the caller checked.
int fileOpenFlags(DWORD access, DWORD disposition) {
  const bool reads = readsData(access);
  const bool writes = writesData(access);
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

HANDLE insertFile(int descriptor, DWORD access, bool console, bool linkToDirectory,
                  std::unique_ptr<SharedOpen> sharing) {
  std::shared_ptr<KernelObject> file = fileObject(descriptor, access, std::move(sharing));
  file->console = console;
  file->linkToDirectory = linkToDirectory;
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

// The entry itself, a last link not followed (as Windows reports a reparse
// point's own attributes). A device name reads as a file (the caller must
// look at what CreateFileA opens).
DWORD WINAPI GetFileAttributesA(const char* path) {
  if (path == nullptr) return failWith(error::pathNotFound, attribute::invalid);
  const paths::HostPath host = paths::toHostPath(path);
  if (host.error != 0) return failWith(host.error, attribute::invalid);
  if (host.device != paths::Device::none) return attribute::archive;
  struct stat own;
  if (::lstat(host.path.c_str(), &own) != 0) {
    return failWith(win32ErrorOf(errno, host.path), attribute::invalid);
  }
  return attributesOf(own, S_ISLNK(own.st_mode) && linkLeadsToDirectory(host.path));
}

// Files and the devices NUL and CON, for reading, writing or both, and
// directories for reading. A directory opens only with
// FILE_FLAG_BACKUP_SEMANTICS (ERROR_ACCESS_DENIED without, as on Windows);
// FILE_FLAG_OPEN_REPARSE_POINT opens a link at the last name as itself.
// Nothing here ever blocks.
HANDLE WINAPI CreateFileA(const char* path, DWORD access, DWORD shareMode,
                          void* /*securityAttributes*/, DWORD disposition, DWORD flags,
                          HANDLE /*templateFile*/) {
  if (path == nullptr) return failWith(error::pathNotFound, invalidHandleValue);
  if (disposition < creation::createNew || disposition > creation::truncateExisting) {
    return failWith(error::invalidParameter, invalidHandleValue);
  }
  if (access == 0 || (access & ~modelledAccess) != 0 || (flags & ~modelledFlags) != 0) {
    recordFault("CreateFileA with access " + hexText(access) + " and flags " + hexText(flags) +
                ", which the loader does not model");
    return failWith(error::notSupported, invalidHandleValue);
  }
  const paths::HostPath host = paths::toHostPath(path);
  if (host.error != 0) return failWith(host.error, invalidHandleValue);
  if (host.device == paths::Device::absent)
    return failWith(error::fileNotFound, invalidHandleValue);
  const bool console = host.device == paths::Device::console;
  if (host.device != paths::Device::none) {
    const int descriptor =
        ::open(console ? "/dev/null" : host.path.c_str(), fileOpenFlags(access, disposition));
    if (descriptor < 0) return failWith(win32ErrorOf(errno, host.path), invalidHandleValue);
    setLastError(error::success);
    return insertFile(descriptor, access, console, false, std::make_unique<SharedOpen>());
  }

  const bool openReparsePoint = (flags & fileFlag::openReparsePoint) != 0;
  // A name that is not there opens as the disposition says.
  EntryAsOpened entry;
  lookAtEntry(AT_FDCWD, host.path.c_str(), openReparsePoint, entry);
  if (entry.directory && (flags & fileFlag::backupSemantics) == 0) {
    return failWith(error::accessDenied, invalidHandleValue);
  }
  if ((entry.directory || entry.linkAsItself) &&
      (writesData(access) ||
       (disposition != creation::openExisting && disposition != creation::openAlways))) {
    recordFault("CreateFileA writing or creating " + std::string(path) +
                ", a directory or a link opened as itself: the loader does not model it");
    return failWith(error::notSupported, invalidHandleValue);
  }
  auto sharing = std::make_unique<SharedOpen>();
  // An open that truncates is refused before it truncates.
  if (!entry.directory && !entry.linkAsItself) {
    if (const DWORD refused = sharing->admitPath(host.path.c_str(), access, shareMode);
        refused != 0)
      return failWith(refused, invalidHandleValue);
  }
  const int descriptor =
      ::open(host.path.c_str(),
             openFlagsFor(entry, openReparsePoint, fileOpenFlags(access, disposition)), 0666);
  if (descriptor < 0) return failWith(win32ErrorOf(errno, host.path), invalidHandleValue);
  if (const DWORD refused = sharing->admit(descriptor, access, shareMode); refused != 0) {
    ::close(descriptor);
    return failWith(refused, invalidHandleValue);
  }
  setLastError(error::success);
  return insertFile(descriptor, access, false, entry.linkAsItself && entry.directory,
                    std::move(sharing));
}

}  // namespace winload::kernel32

namespace winload {

std::span<ApiEntry> kernel32FileApis() {
  using namespace kernel32;
  static ApiEntry entries[] = {
      WINLOAD_API("KERNEL32.dll", CreateDirectoryA, stdcallFunction, faithful),
      WINLOAD_API("KERNEL32.dll", GetFileAttributesA, stdcallFunction, faithful),
      WINLOAD_API("KERNEL32.dll", CreateFileA, stdcallFunction, faithful),
  };
  return entries;
}

}  // namespace winload
