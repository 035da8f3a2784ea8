// Loading and unloading a DLL as LoadLibrary and FreeLibrary do, given the
// file's bytes (reading them from the drive is kernel32's part,
// win32/load_library.h): check it, map and relocate it, bind its imports,
// protect its sections, set up its TLS, run its TLS callbacks and its entry
// point with DLL_PROCESS_ATTACH; on the last FreeLibrary the same with
// DLL_PROCESS_DETACH, then unmap it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace winload {

struct LoadOptions {
  // Where to map the image; 0 lets the loader choose any base other than the
  // image's preferred one.
  std::uint32_t base = 0;
};

// Loads the DLL whose file at `windowsPath` holds `file`; the module handle
// (the image's base). Throws LoadError with the reason.
std::uint32_t loadImage(const std::string& windowsPath, std::span<const std::uint8_t> file,
                        LoadOptions options = {});

// A DLL already loaded under this name (moduleByName's rules) gains a
// reference: its handle, or 0 when none is loaded.
std::uint32_t addReference(std::string_view name);

// Drops a reference; the last one unloads. False for an unknown handle.
bool freeLibrary(std::uint32_t module);

// A loaded module hears a DLL_* reason: its TLS callbacks, then its entry
// point, whose answer this is. Under the loader lock (windows_threads.h).
struct LoadedModule;
bool notifyModule(LoadedModule& module, std::uint32_t reason);

// GetProcAddress: the export's address, or 0.
std::uint32_t procAddress(std::uint32_t module, std::string_view name);

}  // namespace winload
