// Linux errno values as the Win32 errors Windows reports for the same
// failure.
#pragma once

#include <string>

#include "winload/win32/win32_constants.h"

namespace winload {

// For a failed open or mkdir of `hostPath`: a missing name is "file not
// found" when its folder exists and "path not found" otherwise.
DWORD win32ErrorOf(int linuxErrno, const std::string& hostPath);

}  // namespace winload
