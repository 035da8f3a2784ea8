/*
 * Keeps one process-wide table of admitted opens and refuses an open that clashes with another on
 * the same device and inode. A SharedOpen gets its ticket, the table's key, when it is first
 * entered, and its destructor erases that entry. One mutex covers both check and insertion, so two
 * clashing opens cannot both pass.
 */
#include "winload/win32/file_sharing.h"

#include <sys/stat.h>

#include <map>
#include <mutex>

namespace winload {

namespace {

struct Open {
  dev_t device;
  ino_t inode;
  DWORD access;
  DWORD share;
};

std::mutex& lock() {
  static std::mutex mutex;
  return mutex;
}

std::map<std::uint64_t, Open>& opens() {
  static std::map<std::uint64_t, Open> table;
  return table;
}

// Starts at 1 because ticket 0 means not entered; used only under lock().
std::uint64_t nextTicket = 1;

// FILE_READ_DATA (FILE_LIST_DIRECTORY of a directory) shares as reading does.
bool reads(DWORD access) { return (access & (access::genericRead | access::readData)) != 0; }
bool writes(DWORD access) { return (access & access::genericWrite) != 0; }

// Checked both ways: an earlier reader sharing only read stops a later writer, and also a later
// reader that shares nothing.
bool conflict(const Open& earlier, const Open& later) {
  return (reads(later.access) && (earlier.share & share::read) == 0) ||
         (writes(later.access) && (earlier.share & share::write) == 0) ||
         (reads(earlier.access) && (later.share & share::read) == 0) ||
         (writes(earlier.access) && (later.share & share::write) == 0);
}

DWORD enter(const struct stat& file, DWORD access, DWORD share, std::uint64_t& ticket) {
  const Open open{file.st_dev, file.st_ino, access, share};
  const std::lock_guard<std::mutex> guard(lock());
  for (const auto& [other, earlier] : opens()) {
    // Skipping its own ticket lets CreateFileA call admitPath and then admit on one SharedOpen;
    // the second call overwrites the first's entry.
    if (other != ticket && earlier.device == open.device && earlier.inode == open.inode &&
        conflict(earlier, open)) {
      return error::sharingViolation;
    }
  }
  if (ticket == 0) ticket = nextTicket++;
  opens()[ticket] = open;
  return error::success;
}

}  // namespace

SharedOpen::~SharedOpen() {
  if (ticket_ == 0) return;
  const std::lock_guard<std::mutex> guard(lock());
  opens().erase(ticket_);
}

DWORD SharedOpen::admit(int hostDescriptor, DWORD access, DWORD share) {
  struct stat file;
  if (fstat(hostDescriptor, &file) != 0) return error::success;
  return enter(file, access, share, ticket_);
}

DWORD SharedOpen::admitPath(const char* hostPath, DWORD access, DWORD share) {
  struct stat file;
  if (stat(hostPath, &file) != 0) return error::success;  // a new file: nothing to share with
  return enter(file, access, share, ticket_);
}

}  // namespace winload
