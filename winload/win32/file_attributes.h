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

}  // namespace winload
