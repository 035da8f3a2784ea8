// Linux errno values as the Win32 errors and msvcrt errno values Windows
// reports for the same failure.
#pragma once

#include <string>

#include "winload/win32_types.h"

namespace winload {

// For a failed open or mkdir of `hostPath`: a missing name is "file not
// found" when its folder exists and "path not found" otherwise.
DWORD win32ErrorOf(int linuxErrno, const std::string& hostPath);

// msvcrt's errno values (those of its errno.h, which differ from Linux's
// above 34).
namespace crt_errno {
inline constexpr int noEntry = 2;        // ENOENT
inline constexpr int badFile = 9;        // EBADF
inline constexpr int again = 11;         // EAGAIN
inline constexpr int noMemory = 12;      // ENOMEM
inline constexpr int access = 13;        // EACCES
inline constexpr int exists = 17;        // EEXIST
inline constexpr int invalid = 22;       // EINVAL
inline constexpr int tooManyFiles = 24;  // EMFILE
inline constexpr int noSpace = 28;       // ENOSPC
inline constexpr int range = 34;         // ERANGE
}  // namespace crt_errno

int crtErrnoOf(DWORD win32Error);

}  // namespace winload
