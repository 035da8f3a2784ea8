// Reading a file that #include names, with the real Win32 calls.
//
// The name is walked one component at a time from the library directory,
// never through a reparse point (a symbolic link, a junction, a mount
// point), and everything on the walk is held open until the file is read:
//
//  1. The library directory is opened and held.
//  2. Each component is opened by the path so far with
//     FILE_FLAG_OPEN_REPARSE_POINT, so that a reparse point at its name is
//     opened as itself, never followed, and held.
//  3. What was opened is looked at through its handle: on the disk, no
//     reparse point, a directory for every component but the last, and the
//     last no directory.
//  4. The file is read from that very handle.
//
// The held handles are the guarantee. None of them shares delete, and
// Windows renames or removes nothing that is open without
// FILE_SHARE_DELETE: each directory checked at step 3 stays where it was
// until the read is done, so the path so far names exactly the directories
// checked, and Windows follows no reparse point on it. One change remains
// possible: an empty directory, held or not, can be made a junction through
// a handle of its own (setting a reparse point needs only the right to write
// attributes, which sharing does not restrict). So after each step, the
// directory just walked through is looked at again.
//
// Only functions that Windows XP has are called, so the plug-in still loads
// there.
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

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

// The components of the name, "\" and "/" both separating; empty ones and
// "." (the directory itself) left out.
std::vector<std::string_view> componentsOf(std::string_view name) {
  std::vector<std::string_view> components;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = start;
    while (end < name.size() && name[end] != '\\' && name[end] != '/') ++end;
    const std::string_view component = name.substr(start, end - start);
    if (!component.empty() && component != ".") components.push_back(component);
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

// Step 2: the entry at `path`, a reparse point at its last name opened as
// itself. Backup semantics let a directory open at all.
HANDLE openEntry(const std::string& path) {
  return CreateFileA(path.c_str(), access, sharing, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// A name that is not there, or that no file on Windows can have, is missing;
// anything else (no access, a sharing violation, a path too long) keeps an
// existing file from being read.
Status statusOfFailedOpen(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
                 error == ERROR_INVALID_NAME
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

// The one change a held directory can still undergo (see the top): made a
// reparse point after it was checked.
bool becameReparsePoint(HANDLE directory) {
  BY_HANDLE_FILE_INFORMATION information;
  return !GetFileInformationByHandle(directory, &information) || isReparsePoint(information);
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
  if (!library.isOpen()) return statusOfFailedOpen(GetLastError());
  if (const Status status = checkEntry(library.get(), false, information);
      status != Status::Found) {
    return status;
  }
  held.push_back(std::move(library));
  std::string path = directory;
  for (std::size_t i = 0; i < components.size(); ++i) {
    path.append("\\").append(components[i]);
    Handle entry(openEntry(path));
    if (!entry.isOpen()) return statusOfFailedOpen(GetLastError());
    if (becameReparsePoint(held.back().get())) return Status::Refused;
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
