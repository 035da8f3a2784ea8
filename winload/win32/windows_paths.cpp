#include "winload/win32/windows_paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <vector>

namespace winload::paths {

namespace {

std::string root;
std::string currentDirectory = "C:\\";

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool hasDriveLetter(std::string_view path) {
  return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

// Characters Windows refuses inside a name.
bool isValidName(std::string_view name) {
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32) return false;
    switch (c) {
      case '<':
      case '>':
      case ':':
      case '"':
      case '|':
      case '?':
      case '*': return false;
      default: break;
    }
  }
  return true;
}

bool sameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// The first entry of an open directory that is `name` but for ASCII case,
// or `name` as given; `directory` is closed.
std::string spellingAmong(DIR* directory, const std::string& name) {
  if (directory == nullptr) return name;
  std::string found = name;
  while (dirent* entry = readdir(directory)) {
    if (sameIgnoringAsciiCase(entry->d_name, name)) {
      found = entry->d_name;
      break;
    }
  }
  closedir(directory);
  return found;
}

// The entry of `folder` that `name` means: itself when it exists, else the
// one that differs only in case, else `name` as given.
std::string existingSpelling(const std::string& folder, const std::string& name) {
  struct stat info;
  if (lstat((folder + "/" + name).c_str(), &info) == 0) return name;
  return spellingAmong(opendir(folder.c_str()), name);
}

// Splits the part after the drive into names, applying "." and "..".
std::vector<std::string> namesOf(std::string_view rest) {
  std::vector<std::string> names;
  std::size_t begin = 0;
  while (begin <= rest.size()) {
    std::size_t end = begin;
    while (end < rest.size() && !isSeparator(rest[end])) ++end;
    const std::string name(rest.substr(begin, end - begin));
    if (name == "..") {
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != ".") {
      names.push_back(name);
    }
    begin = end + 1;
  }
  // Windows drops trailing dots and spaces from the last name.
  if (!names.empty()) {
    std::string& last = names.back();
    while (!last.empty() && (last.back() == '.' || last.back() == ' ')) last.pop_back();
    if (last.empty()) names.pop_back();
  }
  return names;
}

// The device a file name stands for, whatever folder it is in: the name up to
// its first "." or ":", without trailing spaces, in any case.
Device deviceNamed(std::string_view name) {
  const std::size_t end = name.find_first_of(".:");
  std::string base(name.substr(0, end));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (base == "NUL") return Device::nul;
  if (base == "CON") return Device::console;
  if (base == "PRN" || base == "AUX") return Device::absent;
  if (base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) && base[3] >= '1' &&
      base[3] <= '9') {
    return Device::absent;
  }
  return Device::none;
}

}  // namespace

void setDriveRoot(std::string hostFolder) { root = std::move(hostFolder); }
const std::string& driveRoot() { return root; }
void setCurrentDirectory(std::string windowsFolder) { currentDirectory = std::move(windowsFolder); }

HostPath toHostPath(std::string_view windowsPath, std::size_t maxLength) {
  if (root.empty() || windowsPath.empty()) return {"", error::pathNotFound};
  if (windowsPath.size() > maxLength) return {"", error::filenameExcedRange};
  std::string full;
  if (windowsPath.size() >= 2 && isSeparator(windowsPath[0]) && isSeparator(windowsPath[1])) {
    return {"", error::pathNotFound};  // network and device paths
  }
  if (hasDriveLetter(windowsPath)) {
    if (std::toupper(static_cast<unsigned char>(windowsPath[0])) != 'C') {
      return {"", error::pathNotFound};
    }
    const std::string_view rest = windowsPath.substr(2);
    full = !rest.empty() && isSeparator(rest[0])
               ? std::string(rest)
               : currentDirectory.substr(2) + "\\" + std::string(rest);
  } else if (isSeparator(windowsPath[0])) {
    full = std::string(windowsPath);
  } else {
    full = currentDirectory.substr(2) + "\\" + std::string(windowsPath);
  }
  const std::vector<std::string> names = namesOf(full);
  if (!names.empty()) {
    const Device device = deviceNamed(names.back());
    if (device == Device::nul) return {"/dev/null", 0, device};
    if (device != Device::none) return {"", 0, device};
  }
  std::size_t fullLength = 2;  // "C:"
  for (const std::string& name : names) fullLength += 1 + name.size();
  if (std::max<std::size_t>(fullLength, 3) > maxLength) return {"", error::filenameExcedRange};
  std::string host = root;
  for (const std::string& name : names) {
    if (!isValidName(name)) return {"", error::invalidName};
    host += "/" + existingSpelling(host, name);
  }
  return {host, 0};
}

std::string existingSpellingIn(int directoryDescriptor, const std::string& name) {
  struct stat info;
  if (fstatat(directoryDescriptor, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) return name;
  // A descriptor of its own for the listing: closedir closes it.
  const int listing = openat(directoryDescriptor, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return name;
  DIR* directory = fdopendir(listing);
  if (directory == nullptr) close(listing);
  return spellingAmong(directory, name);
}

std::string toWindowsPath(const std::string& hostPath) {
  if (root.empty() || hostPath.compare(0, root.size(), root) != 0) return std::string();
  std::string rest = hostPath.substr(root.size());
  if (!rest.empty() && rest[0] != '/') return std::string();
  for (char& c : rest) {
    if (c == '/') c = '\\';
  }
  return "C:" + (rest.empty() ? std::string("\\") : rest);
}

}  // namespace winload::paths
