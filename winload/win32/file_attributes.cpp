#include "winload/win32/file_attributes.h"

namespace winload {

bool linkLeadsToDirectory(const std::string& hostPath) {
  struct stat target;
  return ::stat(hostPath.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
}

DWORD attributesOf(const struct stat& entry, bool linkToDirectory) {
  if (S_ISLNK(entry.st_mode)) {
    return attribute::reparsePoint | (linkToDirectory ? attribute::directory : attribute::archive);
  }
  if (S_ISDIR(entry.st_mode)) return attribute::directory;
  // Writing a file sets ARCHIVE on Windows; one that cannot be written is
  // READONLY too.
  return attribute::archive | ((entry.st_mode & S_IWUSR) == 0 ? attribute::readOnly : 0);
}

}  // namespace winload
