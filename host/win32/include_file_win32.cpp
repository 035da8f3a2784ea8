// Reading a file that #include names, with the real Win32 calls.
#include <windows.h>

#include "host/plugin/platform.h"

namespace quorvane::platform {

namespace {

using Status = IncludeLookup::Status;

class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

}  // namespace

IncludeLookup readIncludeFile(const std::string& path, std::size_t maxBytes) {
  IncludeLookup lookup;
  try {
    lookup.location = path;
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      const DWORD error = GetLastError();
      lookup.status = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                          ? Status::Missing
                          : Status::Unreadable;
      return lookup;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      lookup.status = Status::NotAFile;
      return lookup;
    }
    const Handle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
      lookup.status = Status::Unreadable;
      return lookup;
    }
    // A device or a pipe reached under a file's name is never read.
    if (GetFileType(file.get()) != FILE_TYPE_DISK) {
      lookup.status = Status::NotAFile;
      return lookup;
    }
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart < 0) {
      lookup.status = Status::Unreadable;
      return lookup;
    }
    if (static_cast<unsigned long long>(size.QuadPart) > maxBytes) {
      lookup.status = Status::TooLarge;
      return lookup;
    }
    // One byte more than the size, to see a file that grew since.
    lookup.bytes.resize(static_cast<std::size_t>(size.QuadPart) + 1);
    std::size_t got = 0;
    while (got < lookup.bytes.size()) {
      DWORD read = 0;
      if (!ReadFile(file.get(), lookup.bytes.data() + got,
                    static_cast<DWORD>(lookup.bytes.size() - got), &read, nullptr)) {
        lookup.status = Status::Unreadable;
        lookup.bytes.clear();
        return lookup;
      }
      if (read == 0) break;
      got += read;
    }
    lookup.bytes.resize(got);
    lookup.status = got > maxBytes ? Status::TooLarge : Status::Found;
    if (lookup.status != Status::Found) lookup.bytes.clear();
  } catch (...) {
    lookup.status = Status::Unreadable;
    lookup.bytes.clear();
  }
  return lookup;
}

}  // namespace quorvane::platform
