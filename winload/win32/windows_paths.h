// Windows paths on the Linux file system. Drive C: is a folder of the host
// (a test's temporary folder); "\" and "/" both separate names, names match
// without regard to ASCII case as NTFS has it, relative paths start from the
// process's current directory, and "." and ".." work as on Windows. Other
// drives and network paths do not exist here.
#pragma once

#include <string>
#include <string_view>

#include "winload/win32/win32_constants.h"

namespace winload::paths {

// The host folder that "C:\" stands for, and the current directory (a
// Windows path on C:) that relative paths start from.
void setDriveRoot(std::string hostFolder);
const std::string& driveRoot();
void setCurrentDirectory(std::string windowsFolder);

struct HostPath {
  std::string path;  // the host path, when error is 0
  DWORD error = 0;   // the Win32 error a file function reports otherwise
};

// The host path of a Windows path. An existing name is found whatever its
// case; a name that does not exist yet keeps the case it is given.
HostPath toHostPath(std::string_view windowsPath);

// The Windows path ("C:\...") of a host path inside the drive's folder, or
// empty for one outside it.
std::string toWindowsPath(const std::string& hostPath);

}  // namespace winload::paths
