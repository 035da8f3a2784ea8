// msvcrt's errno: the variable _errno() hands the DLL the address of, its
// values (those of msvcrt's errno.h, which differ from Linux's above 34), and
// the value msvcrt sets for a Win32 error.
#pragma once

#include "winload/loader/win32_types.h"

namespace winload {

int& crtErrno();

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
