#include "winload/msvcrt/crt_errno.h"

#include "winload/win32/win32_constants.h"

namespace winload {

// Each thread's own, as msvcrt keeps it in its per-thread data.
int& crtErrno() {
  thread_local int value = 0;
  return value;
}

int crtErrnoOf(DWORD win32Error) {
  switch (win32Error) {
    case error::fileNotFound:
    case error::pathNotFound:
    case error::invalidName:
    case error::filenameExcedRange: return crt_errno::noEntry;
    case error::alreadyExists: return crt_errno::exists;
    case error::notEnoughMemory: return crt_errno::noMemory;
    case error::invalidHandle: return crt_errno::badFile;
    default: return crt_errno::access;
  }
}

}  // namespace winload
