/*
 * Keeps the process-wide list of loaded DLLs and answers lookups in it by handle, address or name;
 * a module's handle is its image base. Built-in modules are not in that list: their handles are
 * computed from their position in builtInModules(), and turned back into names the same way. Both
 * name lookups first pass the name through withDefaultExtension, so they agree on what a bare name
 * means.
 */
#include "winload/loader/module_list.h"

#include <strings.h>

#include <cstdio>
#include <vector>

#include "winload/loader/api_registry.h"

namespace winload {

namespace {

// The list owns the modules through pointers, so a LoadedModule stays at its address when the
// vector grows or another entry is erased.
std::vector<std::unique_ptr<LoadedModule>>& modules() {
  static std::vector<std::unique_ptr<LoadedModule>> list;
  return list;
}

// Built-in modules get handles in the top of the user address space, where
// nothing of the emulated process is mapped, 64 KiB apart.
constexpr std::uint32_t firstBuiltInHandle = 0x7FF10000;
constexpr std::uint32_t builtInHandleStep = 0x10000;

// The sizes are compared first because a string_view need not end in a zero, and a mere prefix
// must not match.
bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string_view fileNameOf(std::string_view path) {
  const std::size_t separator = path.find_last_of("\\/");
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

}  // namespace

std::string withDefaultExtension(std::string_view name) {
  std::string result(name);
  const std::string_view file = fileNameOf(name);
  if (!file.empty() && file.back() == '.') {
    result.pop_back();
  } else if (file.find('.') == std::string_view::npos) {
    result += ".dll";
  }
  return result;
}

LoadedModule* moduleByHandle(std::uint32_t handle) {
  for (auto& module : modules()) {
    if (module->image->base() == handle) return module.get();
  }
  return nullptr;
}

LoadedModule* moduleContaining(std::uint32_t address) {
  for (auto& module : modules()) {
    // The lower bound is tested first so that the subtraction cannot wrap; base + size is not
    // formed, as it could overflow.
    if (address >= module->image->base() &&
        address - module->image->base() < module->image->size()) {
      return module.get();
    }
  }
  return nullptr;
}

LoadedModule* moduleByName(std::string_view name) {
  const std::string wanted = withDefaultExtension(name);
  const bool isPath = wanted.find_first_of("\\/") != std::string::npos;
  for (auto& module : modules()) {
    if (sameName(isPath ? module->windowsPath : module->baseName, wanted)) return module.get();
  }
  return nullptr;
}

// A name too long for the buffer is cut but still terminated. On false, neither `name` nor
// `offset` is written.
bool describeAddress(std::uint32_t address, char* name, std::size_t size, std::uint32_t& offset) {
  const LoadedModule* module = moduleContaining(address);
  if (module == nullptr || size == 0) return false;
  std::snprintf(name, size, "%s", module->baseName.c_str());
  offset = address - module->image->base();
  return true;
}

// The vector is a snapshot, so the list may change while a caller walks it, but a pointer dies
// with its module.
std::vector<LoadedModule*> loadedModules() {
  std::vector<LoadedModule*> list;
  for (auto& module : modules()) list.push_back(module.get());
  return list;
}

void addModule(std::unique_ptr<LoadedModule> module) { modules().push_back(std::move(module)); }

// Hands ownership to the caller, who decides when the image is unmapped; by then lookups no longer
// find the module. The reference count is not consulted here.
std::unique_ptr<LoadedModule> removeModule(std::uint32_t handle) {
  auto& list = modules();
  for (auto it = list.begin(); it != list.end(); ++it) {
    if ((*it)->image->base() == handle) {
      std::unique_ptr<LoadedModule> module = std::move(*it);
      list.erase(it);
      return module;
    }
  }
  return nullptr;
}

// Any directory is dropped, so a path to a built-in name matches too. The third name, index 2,
// gets 0x7FF30000; the order of builtInModules() must therefore stay fixed while handles are in
// use.
std::uint32_t builtInModuleHandle(std::string_view name) {
  const std::string wanted = withDefaultExtension(fileNameOf(name));
  const std::span<const char* const> names = builtInModules();
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (sameName(names[i], wanted))
      return firstBuiltInHandle + builtInHandleStep * static_cast<std::uint32_t>(i);
  }
  return 0;
}

std::string builtInModuleName(std::uint32_t handle) {
  const std::span<const char* const> names = builtInModules();
  // Only exact handles count: 0x7FF30000 gives index 2, but 0x7FF30004 is refused.
  if (handle < firstBuiltInHandle || (handle - firstBuiltInHandle) % builtInHandleStep != 0)
    return std::string();
  const std::size_t index = (handle - firstBuiltInHandle) / builtInHandleStep;
  return index < names.size() ? names[index] : std::string();
}

}  // namespace winload
