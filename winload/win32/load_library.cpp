/*
 * Turns a Windows path into a loaded module, reading the file only if no module is loaded under
 * that path. Failures to resolve or read the path are thrown as LoadError before the loader sees
 * any bytes.
 */
#include "winload/win32/load_library.h"

#include <fstream>
#include <vector>

#include "winload/loader/load_error.h"
#include "winload/win32/windows_paths.h"

namespace winload {

namespace {

std::vector<std::uint8_t> readImageFile(const std::string& windowsPath, std::size_t maxPathLength) {
  const paths::HostPath host = paths::toHostPath(windowsPath, maxPathLength);
  if (host.error == error::filenameExcedRange) throw LoadError(windowsPath + " is too long");
  if (host.error != 0 || host.device != paths::Device::none)
    throw LoadError(windowsPath + " is not a path on drive C:");
  // Opened at the end so that tellg gives the size; seekg then goes back for the read.
  std::ifstream in(host.path, std::ios::binary | std::ios::ate);
  if (!in) throw LoadError("cannot read " + windowsPath + " (" + host.path + ")");
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!in) throw LoadError("cannot read " + windowsPath + " (" + host.path + ")");
  return bytes;
}

}  // namespace

std::uint32_t loadLibrary(const std::string& windowsPath, LoadOptions options,
                          std::size_t maxPathLength) {
  // A nonzero result is the handle of the module already loaded, which has just gained a
  // reference.
  if (const std::uint32_t loaded = addReference(windowsPath)) return loaded;
  return loadImage(windowsPath, readImageFile(windowsPath, maxPathLength), options);
}

}  // namespace winload
