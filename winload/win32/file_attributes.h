// The FILE_ATTRIBUTE_* Windows shows for an entry of the drive. A Linux
// symbolic link stands for a reparse point (a symbolic link or a junction on
// Windows): it carries FILE_ATTRIBUTE_REPARSE_POINT, with DIRECTORY when it
// leads to a directory (as a directory link or a junction) and ARCHIVE
// otherwise, a link that leads nowhere included.
#pragma once

#include <sys/stat.h>

#include <string>

#include "winload/win32/win32_constants.h"

namespace winload {

// Whether the link at `hostPath` leads to a directory: what Windows fixes
// when the link is made, asked here when it is looked at.
bool linkLeadsToDirectory(const std::string& hostPath);

// The attributes of an entry as lstat or fstat sees it (a last link not
// followed). `linkToDirectory` counts only for a link.
DWORD attributesOf(const struct stat& entry, bool linkToDirectory);

// What is at a name as an open meets it: a last link followed, unless the
// open takes a link as itself (CreateFileA's FILE_FLAG_OPEN_REPARSE_POINT,
// NtCreateFile's FILE_OPEN_REPARSE_POINT).
struct EntryAsOpened {
  bool directory = false;     // a directory, or a link to one
  bool linkAsItself = false;  // a link the open takes as itself
};

// Looks at `name` inside the directory open at `directory`, or at the host
// path `name` with AT_FDCWD. 0, or the errno of the look; a link to be
// followed that leads nowhere is ENOENT, a missing name.
int lookAtEntry(int directory, const char* name, bool openReparsePoint, EntryAsOpened& entry);

// open(2)'s flags for the entry; `fileFlags` are those for a regular file.
// A link taken as itself is held by an O_PATH descriptor: the link, never
// what it leads to. With `openReparsePoint` nothing is followed at the last
// name, so a link swapped in since the look fails to open (ELOOP).
int openFlagsFor(const EntryAsOpened& entry, bool openReparsePoint, int fileFlags);

}  // namespace winload
