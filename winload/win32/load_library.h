// LoadLibrary of a DLL file on the drive, by its Windows path.
#pragma once

#include <cstdint>
#include <string>

#include "winload/loader/loader.h"

namespace winload {

// The module handle. A DLL already loaded under that path gains a reference;
// otherwise its file is read from the drive (windows_paths.h) and loaded.
// Throws LoadError with the reason. The host loads its plug-ins by its own
// means, any path it can name; LoadLibraryA holds the path to MAX_PATH.
std::uint32_t loadLibrary(const std::string& windowsPath, LoadOptions options = {},
                          std::size_t maxPathLength = std::string::npos);

}  // namespace winload
