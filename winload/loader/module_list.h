// The DLLs the loader has loaded, and the built-in modules whose functions
// the loader implements itself, as the module functions of kernel32 see them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "winload/loader/import_binding.h"
#include "winload/loader/mapped_image.h"
#include "winload/loader/static_tls.h"
#include "winload/observed/holdings.h"

namespace winload {

struct LoadedModule {
  std::string windowsPath;  // as GetModuleFileNameA reports it
  std::string baseName;     // the file name alone
  std::unique_ptr<MappedImage> image;
  ImportStubs stubs;
  StaticTls tls;
  std::uint32_t references = 1;
  Holdings heldBeforeLoad;  // what the process held before the module came
};

// The loaded module with this handle, or null.
LoadedModule* moduleByHandle(std::uint32_t handle);
// The loaded module whose image holds the address, or null.
LoadedModule* moduleContaining(std::uint32_t address);
// The loaded module with this name: a full path, or a file name that gains
// ".dll" when it has no extension; without regard to case. Null if none.
LoadedModule* moduleByName(std::string_view name);

// The crash report's question (observed/crash_report.h): the base name of
// the module that holds the address, and the offset into it.
bool describeAddress(std::uint32_t address, char* name, std::size_t size, std::uint32_t& offset);

// Every loaded module, in load order.
std::vector<LoadedModule*> loadedModules();

void addModule(std::unique_ptr<LoadedModule> module);
std::unique_ptr<LoadedModule> removeModule(std::uint32_t handle);

// The handle of a built-in module (one whose implementations are registered,
// api_registry.h), 0 for other names. Nothing is mapped at these handles: the loader answers
// every question about them itself.
std::uint32_t builtInModuleHandle(std::string_view name);
// The name of the built-in module with this handle, or empty.
std::string builtInModuleName(std::uint32_t handle);

// The name a module name means on Windows: ".dll" added when it has no
// extension (a trailing "." means none).
std::string withDefaultExtension(std::string_view name);

}  // namespace winload
