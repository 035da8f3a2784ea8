// Reading a file that #include names, with the real Win32 calls.
//
// The name is walked one component at a time from the library directory,
// never through a reparse point (a symbolic link, a junction, a mount
// point), and everything on the walk is held open until the file is read:
//
//  1. The library directory is opened by its path and held.
//  2. Each component is opened relative to the held handle of its parent:
//     ntdll's NtCreateFile with the parent as RootDirectory and the one
//     component as the name, with FILE_OPEN_REPARSE_POINT, so that a
//     reparse point at the name is opened as itself, never followed; and
//     held.
//  3. What was opened is looked at through its handle: on the disk, no
//     reparse point, a directory for every component but the last, and the
//     last no directory.
//  4. The file is read from that very handle.
//
// The held handles are the guarantee. Each lookup starts in the parent
// already open, so nothing that happens to the parent's path or to the
// parent itself after it was checked can redirect it: not a rename, and not
// an empty directory made a junction through a handle of its own (which
// sharing cannot prevent, since setting a reparse point needs only the
// right to write attributes). None of the handles shares delete either, so
// nothing on the walk can be renamed or removed until the read is done.
//
// An NT open takes the name as it is given. Of Win32's normalisation, what
// applies to one component is done here: its trailing dots and spaces are
// dropped ("lib.txt." opens lib.txt, as CreateFileA would), and a component
// that is left empty is skipped like ".". ".." and device names never reach
// this code: isSafeIncludeName refuses them.
//
// Only functions that Windows XP has are called, so the plug-in still loads
// there. NtCreateFile is imported from ntdll.dll by the link rather than
// looked up at run time: ntdll.dll has exported it since the first Windows
// NT, XP's included, so the import can never keep the plug-in from loading,
// and a lookup would only add a way to fail that no Windows takes. Linked,
// it also stands in the import table, where scripts/check-dll.sh and the
// tests' loader see it.
#define WIN32_NO_STATUS
#include <windows.h>
#undef WIN32_NO_STATUS
#include <ntstatus.h>
#include <winternl.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/text_utils.h"
#include "host/plugin/platform.h"

namespace quorvane::platform {

namespace {

using Status = IncludeLookup::Status;

// One open handle, closed when it goes.
class Handle {
 public:
  explicit Handle(HANDLE handle) noexcept : handle_(handle) {}
  Handle(Handle&& other) noexcept : handle_(other.handle_) { other.handle_ = INVALID_HANDLE_VALUE; }
  Handle& operator=(Handle&&) = delete;
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  bool isOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// The components of the name, "\" and "/" both separating, each as Windows
// opens it (without trailing dots and spaces); those left empty, and "."
// (the directory itself), left out.
std::vector<std::string_view> componentsOf(std::string_view name) {
  std::vector<std::string_view> components;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = start;
    while (end < name.size() && !isPathSeparator(name[end])) ++end;
    const std::string_view component =
        withoutTrailingDotsAndSpaces(name.substr(start, end - start));
    if (!component.empty()) components.push_back(component);
    start = end + 1;
  }
  return components;
}

// Every open reads: GENERIC_READ holds the right to read data (listing, for
// a directory), which takes part in sharing, so the missing
// FILE_SHARE_DELETE holds the entry in place; and the right to read
// attributes, which GetFileInformationByHandle needs.
constexpr DWORD access = GENERIC_READ;
constexpr DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE;

// Step 1: the library directory, following whatever leads to it (that is
// where the plug-in is installed). Held for the whole lookup, it can be
// neither renamed nor removed.
HANDLE openLibraryDirectory(const std::string& directory) {
  return CreateFileA(directory.c_str(), access, sharing, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The longest name a UNICODE_STRING holds: its length is 16 bits, in bytes.
constexpr int longestWideName = 0x7FFF;

// Step 2: the entry `name` inside the directory open at `parent`, a reparse
// point at it opened as itself, into `entry`. The name is converted from the
// ANSI code page as CreateFileA converts it, and matched without regard to
// case as Win32 opens match. SYNCHRONIZE with FILE_SYNCHRONOUS_IO_NONALERT
// makes the handle one that ReadFile reads as CreateFileA's.
NTSTATUS openInside(HANDLE parent, std::string_view name, HANDLE& entry) {
  const int bytes = static_cast<int>(name.size());
  const int length = MultiByteToWideChar(CP_ACP, 0, name.data(), bytes, nullptr, 0);
  if (length <= 0) return STATUS_INVALID_PARAMETER;
  if (length > longestWideName) return STATUS_OBJECT_NAME_INVALID;
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  if (MultiByteToWideChar(CP_ACP, 0, name.data(), bytes, wide.data(), length) != length) {
    return STATUS_INVALID_PARAMETER;
  }
  UNICODE_STRING objectName;
  objectName.Length = static_cast<USHORT>(wide.size() * sizeof(wchar_t));
  objectName.MaximumLength = objectName.Length;
  objectName.Buffer = wide.data();
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &objectName, OBJ_CASE_INSENSITIVE, parent, nullptr);
  IO_STATUS_BLOCK ioStatus;
  return NtCreateFile(&entry, access | SYNCHRONIZE, &attributes, &ioStatus, nullptr, 0, sharing,
                      FILE_OPEN, FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT, nullptr,
                      0);
}

// A name that is not there, or that no file on Windows can have, is missing,
// whether CreateFileA's error or NtCreateFile's status says so; anything
// else (no access, a sharing violation, a path too long) keeps an existing
// file from being read.
Status statusOfFailedLibraryOpen(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
                 error == ERROR_INVALID_NAME
             ? Status::Missing
             : Status::Unreadable;
}
Status statusOfFailedOpenInside(NTSTATUS status) {
  return status == STATUS_OBJECT_NAME_NOT_FOUND || status == STATUS_OBJECT_PATH_NOT_FOUND ||
                 status == STATUS_OBJECT_NAME_INVALID || status == STATUS_NOT_A_DIRECTORY
             ? Status::Missing
             : Status::Unreadable;
}

bool isReparsePoint(const BY_HANDLE_FILE_INFORMATION& information) {
  return (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}
bool isDirectory(const BY_HANDLE_FILE_INFORMATION& information) {
  return (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Step 3: why the entry just opened ends the walk, as the Linux walk reports
// the same case, or Found when the walk goes on (or, for the last, reads
// it). A pipe or device is never looked into further; a reparse point is
// refused wherever it leads, since what it leads to can change at any time.
Status checkEntry(HANDLE entry, bool last, BY_HANDLE_FILE_INFORMATION& information) {
  if (GetFileType(entry) != FILE_TYPE_DISK) return last ? Status::NotAFile : Status::Missing;
  if (!GetFileInformationByHandle(entry, &information)) return Status::Unreadable;
  if (isReparsePoint(information)) return Status::Refused;
  if (last) return isDirectory(information) ? Status::NotAFile : Status::Found;
  return isDirectory(information) ? Status::Found : Status::Missing;
}

// Step 4: the regular file open at `file`, `size` bytes when it was looked
// at. It may have grown since: never more than one byte past the bound is
// read.
void readOpenFile(HANDLE file, unsigned long long size, std::size_t maxBytes,
                  IncludeLookup& lookup) {
  if (size > maxBytes) {
    lookup.status = Status::TooLarge;
    return;
  }
  lookup.bytes.resize(static_cast<std::size_t>(size) + 1);
  std::size_t got = 0;
  while (got < lookup.bytes.size()) {
    DWORD read = 0;
    if (!ReadFile(file, lookup.bytes.data() + got, static_cast<DWORD>(lookup.bytes.size() - got),
                  &read, nullptr)) {
      lookup.status = Status::Unreadable;
      lookup.bytes.clear();
      return;
    }
    if (read == 0) break;
    got += read;
  }
  lookup.bytes.resize(got);
  lookup.status = got > maxBytes ? Status::TooLarge : Status::Found;
  if (lookup.status != Status::Found) lookup.bytes.clear();
}

// Steps 1 to 3: the library directory, each directory on the way and the
// file at the end, all in `held` (reserved beforehand, so that adding one
// never throws); `information` is the file's. Found when the file may be
// read, else why not. A handle is never left unowned, so each is closed on
// every way out, an exception's included.
Status walk(const std::string& directory, const std::vector<std::string_view>& components,
            std::vector<Handle>& held, BY_HANDLE_FILE_INFORMATION& information) {
  Handle library(openLibraryDirectory(directory));
  if (!library.isOpen()) return statusOfFailedLibraryOpen(GetLastError());
  if (const Status status = checkEntry(library.get(), false, information);
      status != Status::Found) {
    return status;
  }
  held.push_back(std::move(library));
  for (std::size_t i = 0; i < components.size(); ++i) {
    HANDLE opened = INVALID_HANDLE_VALUE;
    const NTSTATUS openStatus = openInside(held.back().get(), components[i], opened);
    if (!NT_SUCCESS(openStatus)) return statusOfFailedOpenInside(openStatus);
    Handle entry(opened);
    // The parent is not looked at again: the open started from its handle,
    // so a reparse point set on it since it was checked (an empty directory
    // made a junction) was not followed, and what its path leads to now
    // does not matter.
    const Status status = checkEntry(entry.get(), i + 1 == components.size(), information);
    if (status != Status::Found) return status;
    held.push_back(std::move(entry));
  }
  // Nothing named but the library directory itself.
  return components.empty() ? Status::NotAFile : Status::Found;
}

// Steps 1 to 4, every handle held until the read is done.
void walkAndRead(const std::string& directory, std::string_view name, std::size_t maxBytes,
                 IncludeLookup& lookup) {
  const std::vector<std::string_view> components = componentsOf(name);
  std::vector<Handle> held;
  held.reserve(components.size() + 1);
  BY_HANDLE_FILE_INFORMATION information;
  lookup.status = walk(directory, components, held, information);
  if (lookup.status != Status::Found) return;
  const unsigned long long size =
      (static_cast<unsigned long long>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
  readOpenFile(held.back().get(), size, maxBytes, lookup);
}

}  // namespace

IncludeLookup readIncludeFile(const std::string& directory, std::string_view name,
                              std::size_t maxBytes) {
  IncludeLookup lookup;
  try {
    lookup.location = directory;
    lookup.location.append("\\").append(name);
    walkAndRead(directory, name, maxBytes, lookup);
  } catch (...) {
    lookup.status = Status::Unreadable;
    lookup.bytes.clear();
  }
  return lookup;
}

}  // namespace quorvane::platform
