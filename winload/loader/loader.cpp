/*
 * Runs a module's life from file bytes to unload. loadImage builds a LoadedModule step by step,
 * adds it to the module list and announces the attach; addReference and freeLibrary adjust its
 * count, and the last release announces the detach and removes it. The public load, free and
 * lookup functions hold the loader lock, which is recursive because a DLL's entry point may call
 * back into them on the same thread.
 */
#include "winload/loader/loader.h"

#include "winload/loader/api_registry.h"
#include "winload/loader/export_lookup.h"
#include "winload/loader/load_error.h"
#include "winload/loader/machine_call.h"
#include "winload/loader/module_list.h"
#include "winload/loader/pe_headers.h"
#include "winload/loader/thread_block.h"
#include "winload/loader/windows_threads.h"
#include "winload/observed/holdings.h"

namespace winload {

namespace {

std::string fileNameOf(const std::string& path) {
  // Only the backslash separates, as these are Windows paths; a path without one is already the
  // name.
  const std::size_t separator = path.find_last_of('\\');
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

// DllMain(module, reason, reserved), reached through the entry point.
bool callEntryPoint(const LoadedModule& module, std::uint32_t reason) {
  const std::uint32_t entry = module.image->headers().optional.addressOfEntryPoint;
  // A DLL without an entry point has nothing to refuse, so it counts as having agreed.
  if (entry == 0) return true;
  return callStdcall(module.baseName + " entry point (reason " + std::to_string(reason) + ")",
                     module.image->base() + entry, {module.image->base(), reason, 0}) != 0;
}

}  // namespace

bool notifyModule(LoadedModule& module, std::uint32_t reason) {
  module.tls.runCallbacks(*module.image, reason);
  return callEntryPoint(module, reason);
}

std::uint32_t addReference(std::string_view name) {
  const std::lock_guard<std::recursive_mutex> guard(loaderLock());
  LoadedModule* loaded = moduleByName(name);
  if (loaded == nullptr) return 0;
  // The entry point is not run again for an added reference.
  ++loaded->references;
  return loaded->image->base();
}

std::uint32_t loadImage(const std::string& windowsPath, std::span<const std::uint8_t> file,
                        LoadOptions options) {
  attachCurrentThread();
  const std::lock_guard<std::recursive_mutex> guard(loaderLock());
  const CheckedHeaders headers = checkHeaders(file);

  auto module = std::make_unique<LoadedModule>();
  // Taken before anything is mapped, so the comparison at unload also covers what loading itself
  // acquired.
  module->heldBeforeLoad = currentHoldings();
  module->windowsPath = windowsPath;
  module->baseName = fileNameOf(windowsPath);
  module->image = std::make_unique<MappedImage>(file, headers, options.base);
  // Relocating and binding write into the image, so both must come before its sections are
  // protected. If a step up to here throws, the module is not in the list yet and its unique_ptr
  // releases it.
  module->image->applyRelocations();
  module->stubs.bind(*module->image, module->baseName.c_str());
  module->image->protectSections();
  module->tls.allocate(*module->image);

  // The reference stays good after the move, because only the pointer changes hands. The module is
  // listed before its entry point runs, so calls made from there can find it.
  LoadedModule& added = *module;
  addModule(std::move(module));
  if (!notifyModule(added, pe::dllProcessAttach)) {
    const std::uint32_t handle = added.image->base();
    // As on Windows, a DLL that refuses the attach still gets a detach before it goes.
    notifyModule(added, pe::dllProcessDetach);
    removeModule(handle);
    throw LoadError(windowsPath + ": DllMain failed DLL_PROCESS_ATTACH");
  }
  return added.image->base();
}

bool freeLibrary(std::uint32_t handle) {
  attachCurrentThread();
  const std::lock_guard<std::recursive_mutex> guard(loaderLock());
  LoadedModule* module = moduleByHandle(handle);
  if (module == nullptr) return false;
  if (--module->references > 0) return true;
  notifyModule(*module, pe::dllProcessDetach);
  // Copied out first, because the module must not be touched after removeModule.
  const std::string name = module->baseName;
  const Holdings before = module->heldBeforeLoad;
  removeModule(handle);
  reportUnload(name, before);
  return true;
}

std::uint32_t procAddress(std::uint32_t handle, std::string_view name) {
  const std::lock_guard<std::recursive_mutex> guard(loaderLock());
  // Loaded images are searched first, then the built-in modules. A built-in function is returned
  // by its own address, not through a counting stub, so calls made this way do not show in its
  // count.
  if (LoadedModule* module = moduleByHandle(handle)) return findExport(*module->image, name);
  const std::string builtIn = builtInModuleName(handle);
  if (builtIn.empty()) return 0;
  const ApiEntry* entry = findApi(builtIn, name);
  return entry == nullptr ? 0 : addressOf(entry->address);
}

}  // namespace winload
