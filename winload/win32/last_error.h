// The thread's last error lives where Windows keeps it, in the thread block,
// so that code reading it there and GetLastError agree.
#pragma once

#include "winload/loader/thread_block.h"
#include "winload/win32/win32_constants.h"

namespace winload {

inline void setLastError(DWORD code) { currentThreadBlock().lastError = code; }
inline DWORD lastError() { return currentThreadBlock().lastError; }

// A Win32 failure: sets the last error and gives back `result`.
template <typename T>
T failWith(DWORD code, T result) {
  setLastError(code);
  return result;
}

}  // namespace winload
