// msvcrt's low-level file descriptors, which its streams are built on. A
// descriptor opened in text mode translates as msvcrt does: writing, every LF
// becomes CR LF; reading, CR LF becomes LF and a Ctrl-Z (0x1A) ends the
// file. Descriptors 0, 1 and 2 are the console: nothing to read, and what is
// written is kept (records.h) and shown on the loader's standard error.
#pragma once

#include <cstddef>

namespace winload::crt_files {

struct OpenMode {
  bool read = false;
  bool write = false;
  bool append = false;  // every write goes to the end
  bool create = false;
  bool truncate = false;
  bool text = true;
};

// The new descriptor, or -1 with the msvcrt errno and the Win32 last error
// set. A directory cannot be opened as a file (EACCES), as on Windows.
int open(const char* windowsPath, const OpenMode& mode);
// _read and _write's semantics: bytes delivered to or taken from the
// caller's buffer, 0 at the end of the file, -1 with errno on failure.
int read(int descriptor, void* buffer, unsigned count);
int write(int descriptor, const void* buffer, unsigned count);
int close(int descriptor);

}  // namespace winload::crt_files
