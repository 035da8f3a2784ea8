// kernel32's module functions: the loaded DLLs and the built-in modules, by
// handle and by name.
#include <cstring>

#include "winload/loader/load_error.h"
#include "winload/loader/loader.h"
#include "winload/loader/module_list.h"
#include "winload/loader/process_identity.h"
#include "winload/loader/windows_threads.h"
#include "winload/win32/last_error.h"
#include "winload/win32/load_library.h"
#include "winload/win32/wide_text.h"
#include "winload/win32/win32_modules.h"

namespace winload::kernel32 {

namespace {

std::uint32_t handleOf(HMODULE module) { return addressOf(module); }

// The module's full Windows name, or false for an unknown handle.
bool moduleFileName(std::uint32_t handle, std::string& name) {
  const std::lock_guard<std::recursive_mutex> guard(loaderLock());
  if (handle == 0) {
    name = executableWindowsPath();
  } else if (const LoadedModule* module = moduleByHandle(handle)) {
    name = module->windowsPath;
  } else if (std::string builtIn = builtInModuleName(handle); !builtIn.empty()) {
    name = "C:\\Windows\\system32\\" + builtIn;
  } else {
    return false;
  }
  return true;
}

HMODULE moduleHandleByName(const std::string& name) {
  const std::lock_guard<std::recursive_mutex> guard(loaderLock());
  if (const std::uint32_t builtIn = builtInModuleHandle(name)) return pointerAt<void>(builtIn);
  if (const LoadedModule* module = moduleByName(name))
    return pointerAt<void>(module->image->base());
  return failWith<HMODULE>(error::modNotFound, nullptr);
}

HMODULE load(const std::string& name) {
  if (const std::uint32_t builtIn = builtInModuleHandle(name)) return pointerAt<void>(builtIn);
  // Only names with a folder are searched for as files; a bare name must be
  // loaded already.
  if (const std::uint32_t loaded = addReference(name)) return pointerAt<void>(loaded);
  if (name.find_first_of("\\/") == std::string::npos)
    return failWith<HMODULE>(error::modNotFound, nullptr);
  try {
    return pointerAt<void>(loadLibrary(withDefaultExtension(name), {}, maxPathLength));
  } catch (const LoadError&) {
    return failWith<HMODULE>(error::modNotFound, nullptr);
  } catch (...) {
    return failWith<HMODULE>(error::notEnoughMemory, nullptr);
  }
}

}  // namespace

// Copies the name and returns its length; a buffer too small gets the name
// cut to size - 1 bytes and a zero, the result is `size` and the last error
// ERROR_INSUFFICIENT_BUFFER (Windows Vista and later).
DWORD WINAPI GetModuleFileNameA(HMODULE module, char* buffer, DWORD size) {
  std::string name;
  if (!moduleFileName(handleOf(module), name)) return failWith<DWORD>(error::modNotFound, 0);
  if (size == 0 || buffer == nullptr) return failWith<DWORD>(error::insufficientBuffer, 0);
  if (name.size() < size) {
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    return static_cast<DWORD>(name.size());
  }
  std::memcpy(buffer, name.data(), size - 1);
  buffer[size - 1] = '\0';
  return failWith<DWORD>(error::insufficientBuffer, size);
}

HMODULE WINAPI GetModuleHandleA(const char* name) {
  if (name == nullptr) return pointerAt<void>(executableModuleHandle());
  return moduleHandleByName(name);
}

HMODULE WINAPI GetModuleHandleW(const WCHAR* name) {
  if (name == nullptr) return pointerAt<void>(executableModuleHandle());
  return moduleHandleByName(narrowed(name));
}

HMODULE WINAPI LoadLibraryA(const char* name) {
  if (name == nullptr) return failWith<HMODULE>(error::invalidParameter, nullptr);
  return load(name);
}

HMODULE WINAPI LoadLibraryW(const WCHAR* name) {
  if (name == nullptr) return failWith<HMODULE>(error::invalidParameter, nullptr);
  return load(narrowed(name));
}

BOOL WINAPI FreeLibrary(HMODULE module) {
  if (!builtInModuleName(handleOf(module)).empty()) return TRUE_;
  return freeLibrary(handleOf(module)) ? TRUE_ : failWith(error::modNotFound, FALSE_);
}

// By name only; an ordinal (a value up to 0xFFFF) finds nothing.
void* WINAPI GetProcAddress(HMODULE module, const char* name) {
  const std::uint32_t handle = handleOf(module);
  if (moduleByHandle(handle) == nullptr && builtInModuleName(handle).empty()) {
    return failWith<void*>(error::modNotFound, nullptr);
  }
  if (addressOf(name) <= 0xFFFF) return failWith<void*>(error::procNotFound, nullptr);
  const std::uint32_t address = procAddress(handle, name);
  if (address == 0) return failWith<void*>(error::procNotFound, nullptr);
  return pointerAt<void>(address);
}

}  // namespace winload::kernel32

namespace winload {

std::span<ApiEntry> kernel32ModuleApis() {
  using namespace kernel32;
  static ApiEntry entries[] = {
      WINLOAD_API("KERNEL32.dll", GetModuleFileNameA, stdcallFunction, faithful),
      WINLOAD_API("KERNEL32.dll", GetModuleHandleA, stdcallFunction, faithful),
      WINLOAD_API("KERNEL32.dll", GetModuleHandleW, stdcallFunction, faithful),
      WINLOAD_API("KERNEL32.dll", GetProcAddress, stdcallFunction, faithful),
      WINLOAD_API("KERNEL32.dll", LoadLibraryA, stdcallFunction, minimal),
      WINLOAD_API("KERNEL32.dll", LoadLibraryW, stdcallFunction, minimal),
      WINLOAD_API("KERNEL32.dll", FreeLibrary, stdcallFunction, faithful),
  };
  return entries;
}

}  // namespace winload
