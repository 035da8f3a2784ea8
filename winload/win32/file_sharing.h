// Windows' sharing of open files: every open says what it does (read,
// write) and what it lets later opens of the same file do; an open that
// would do what an earlier one does not share, or not share what an earlier
// one does, fails with ERROR_SHARING_VIOLATION. CreateFileA's handles and
// msvcrt's descriptors both take part, directories opened with
// FILE_FLAG_BACKUP_SEMANTICS too. Files are told apart by device and inode,
// so two names of one file are one file; a link opened as itself is the
// link, not what it leads to.
#pragma once

#include <cstdint>

#include "winload/win32/win32_constants.h"

namespace winload {

// One open of a file, known to the table while it lives.
class SharedOpen {
 public:
  SharedOpen() = default;
  ~SharedOpen();
  SharedOpen(const SharedOpen&) = delete;
  SharedOpen& operator=(const SharedOpen&) = delete;

  // Enters the open of the file `hostDescriptor` refers to, with its access
  // (GENERIC_READ, GENERIC_WRITE, FILE_READ_DATA) and share mode (FILE_SHARE_*); 0, or
  // ERROR_SHARING_VIOLATION when it conflicts with an open already there.
  DWORD admit(int hostDescriptor, DWORD access, DWORD share);
  // The same, for a file that exists under a host path, before it is opened
  // (an open that truncates must be refused before it truncates).
  DWORD admitPath(const char* hostPath, DWORD access, DWORD share);

 private:
  std::uint64_t ticket_ = 0;
};

}  // namespace winload
