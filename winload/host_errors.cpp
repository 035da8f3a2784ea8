/*
 * Translates failures in two steps: a Linux errno becomes a Win32 error, and a Win32 error becomes
 * an msvcrt errno. The first step looks at the file system when a name is missing, so call it
 * before the folders in question can change.
 */
#include "winload/host_errors.h"

#include <sys/stat.h>

#include <cerrno>

namespace winload {

namespace {

bool folderExists(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // A bare name lies in the current folder, which counts as existing.
  if (slash == std::string::npos) return true;
  struct stat info;
  // For "/a/b.txt" this checks "/a"; for "/b.txt" the slash itself is kept, so the root is checked
  // rather than an empty path.
  return stat(path.substr(0, slash == 0 ? 1 : slash).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

DWORD win32ErrorOf(int linuxErrno, const std::string& hostPath) {
  switch (linuxErrno) {
    case ENOENT: return folderExists(hostPath) ? error::fileNotFound : error::pathNotFound;
    case ENOTDIR: return error::pathNotFound;
    case EEXIST: return error::alreadyExists;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return error::accessDenied;
    case ENAMETOOLONG: return error::invalidName;
    case ENOMEM: return error::notEnoughMemory;
    default: return error::accessDenied;
  }
}

int crtErrnoOf(DWORD win32Error) {
  switch (win32Error) {
    case error::fileNotFound:
    case error::pathNotFound:
    case error::invalidName: return crt_errno::noEntry;
    case error::alreadyExists: return crt_errno::exists;
    case error::notEnoughMemory: return crt_errno::noMemory;
    case error::invalidHandle: return crt_errno::badFile;
    // Errors without a case of their own read as access denied, here and in win32ErrorOf.
    default: return crt_errno::access;
  }
}

}  // namespace winload
