// Loading and unloading a DLL as LoadLibrary and FreeLibrary do: read the
// file by its Windows path, check it, map and relocate it, bind its imports,
// protect its sections, set up its TLS, run its TLS callbacks and its entry
// point with DLL_PROCESS_ATTACH; on the last FreeLibrary the same with
// DLL_PROCESS_DETACH, then unmap it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace winload {

struct LoadOptions {
  // Where to map the image; 0 lets the loader choose any base other than the
  // image's preferred one.
  std::uint32_t base = 0;
};

// The module handle (the image's base). A DLL that is already loaded gains a
// reference instead. Throws LoadError with the reason.
std::uint32_t loadLibrary(const std::string& windowsPath, LoadOptions options = {});

// Drops a reference; the last one unloads. False for an unknown handle.
bool freeLibrary(std::uint32_t module);

// GetProcAddress: the export's address, or 0.
std::uint32_t procAddress(std::uint32_t module, std::string_view name);

}  // namespace winload
