// The seam between the plug-in and the operating system.
//
// The Windows build implements it with the real Win32 calls; the Linux build
// has a stand-in that works on real files and directories and records what
// would have been shown to the user, so that every caller can be tested here.
// Paths are Win32 paths: on the stand-in a "\" is a directory separator.
// None of these functions throws.
#pragma once

#include <string>
#include <string_view>

namespace quorvane::platform {

// The whole file, byte for byte, or false when it cannot be opened.
bool readFile(const std::string& path, std::string& bytes);

// Creates or empties the file and writes the bytes; false when it cannot be
// opened for writing.
bool writeFile(const std::string& path, std::string_view bytes);

// Creates one directory (not its parents); false when it cannot be created,
// also when it exists already.
bool createDirectory(const std::string& path);

// The full file name of a loaded module, or empty when it cannot be had.
std::string moduleFileName(void* module);

// A modal box with the plain OK button and no owner window.
void messageBox(const std::string& text, const std::string& caption);

}  // namespace quorvane::platform
