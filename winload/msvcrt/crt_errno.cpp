#include "winload/msvcrt/crt_errno.h"

#include "winload/win32/win32_constants.h"

namespace winload {

int& crtErrno() {
  static int value = 0;
  return value;
}

int crtErrnoOf(DWORD win32Error) {
  switch (win32Error) {
    case error::fileNotFound:
    case error::pathNotFound:
    case error::invalidName: return crt_errno::noEntry;
    case error::alreadyExists: return crt_errno::exists;
    case error::notEnoughMemory: return crt_errno::noMemory;
    case error::invalidHandle: return crt_errno::badFile;
    default: return crt_errno::access;
  }
}

}  // namespace winload
