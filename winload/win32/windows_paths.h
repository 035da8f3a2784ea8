// Windows paths on the Linux file system. Drive C: is a folder of the host
// (a test's temporary folder); "\" and "/" both separate names, names match
// without regard to ASCII case as NTFS has it, relative paths start from the
// process's current directory, "." and ".." work as on Windows, and the
// reserved device names stand for devices in every folder. Other drives and
// network paths do not exist here.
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

// The devices a reserved file name stands for in any folder, also with an
// extension ("NUL", "con.txt", "COM1.log"): the null device, the console,
// and those this machine does not have (PRN, AUX, COM1-9, LPT1-9).
enum class Device { none, nul, console, absent };

struct HostPath {
  std::string path;  // the host path, when error is 0 ("/dev/null" for NUL)
  DWORD error = 0;   // the Win32 error a file function reports otherwise
  Device device = Device::none;
};

// The host path of a Windows path. An existing name is found whatever its
// case; a name that does not exist yet keeps the case it is given. A path
// longer than `maxLength` characters, as given or made whole from the
// current directory, is ERROR_FILENAME_EXCED_RANGE (the ANSI functions'
// MAX_PATH without the long-path opt-in).
HostPath toHostPath(std::string_view windowsPath, std::size_t maxLength = maxPathLength);

// The entry of the directory open at `directoryDescriptor` that `name`
// means, looked up in that directory only: `name` itself when it exists,
// else the entry that differs from it only in ASCII case (as toHostPath
// matches each name), else `name` as given.
std::string existingSpellingIn(int directoryDescriptor, const std::string& name);

// The Windows path ("C:\...") of a host path inside the drive's folder, or
// empty for one outside it.
std::string toWindowsPath(const std::string& hostPath);

}  // namespace winload::paths
