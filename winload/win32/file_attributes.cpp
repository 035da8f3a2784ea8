/*
 * Turns what stat reports for a host entry into Windows attributes and, through EntryAsOpened,
 * into flags for open(2).
 */
#include "winload/win32/file_attributes.h"

#include <fcntl.h>

#include <cerrno>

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

int lookAtEntry(int directory, const char* name, bool openReparsePoint, EntryAsOpened& entry) {
  struct stat own;
  // On failure `entry` keeps the caller's values; CreateFileA ignores the result and opens with a
  // default entry, which openFlagsFor treats as a regular file.
  if (::fstatat(directory, name, &own, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  entry = {S_ISDIR(own.st_mode), S_ISLNK(own.st_mode) && openReparsePoint};
  if (!S_ISLNK(own.st_mode)) return 0;
  struct stat target;
  const bool leads = ::fstatat(directory, name, &target, 0) == 0;
  if (!leads && !entry.linkAsItself) return ENOENT;
  // A link that leads nowhere gets here only when taken as itself, and counts as no directory.
  entry.directory = leads && S_ISDIR(target.st_mode);
  return 0;
}

int openFlagsFor(const EntryAsOpened& entry, bool openReparsePoint, int fileFlags) {
  // Tested before `directory`, since a link to a directory taken as itself sets both.
  if (entry.linkAsItself) return O_PATH | O_NOFOLLOW | O_CLOEXEC;
  const int noFollow = openReparsePoint ? O_NOFOLLOW : 0;
  // `fileFlags` is dropped here, so its O_CREAT or O_TRUNC never reaches a directory.
  if (entry.directory) return O_RDONLY | O_DIRECTORY | O_CLOEXEC | noFollow;
  return fileFlags | noFollow;
}

}  // namespace winload
