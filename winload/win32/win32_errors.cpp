/*
 * Turns the errno of a failed file call into a Win32 error code. Only ENOENT looks at the file
 * system again, and an errno with no case of its own becomes access denied.
 */
#include "winload/win32/win32_errors.h"

#include <sys/stat.h>

#include <cerrno>

namespace winload {

namespace {

bool folderExists(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return true;
  struct stat info;
  // For "/a" the slash is at 0 and the folder is "/", not the empty path, which stat refuses.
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

}  // namespace winload
