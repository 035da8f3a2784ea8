// The Win32 modules the loader implements, KERNEL32.dll, USER32.dll and the
// little of ntdll.dll the plug-in calls, as tables of the loader's registry
// (loader/api_registry.h).
#pragma once

#include <span>

#include "winload/loader/api_registry.h"

namespace winload {

// Registers the modules' implementations; again does nothing.
void registerWin32Modules();

// What the modules hold, for the accounting (observed/holdings.h), which
// registerWin32Modules enters.
std::size_t liveCriticalSections();
std::size_t allocatedTlsIndexes();

// The tables, one per file of implementations.
std::span<ApiEntry> kernel32FileApis();
std::span<ApiEntry> kernel32FileHandleApis();
std::span<ApiEntry> kernel32ModuleApis();
std::span<ApiEntry> kernel32MemoryApis();
std::span<ApiEntry> kernel32SyncApis();
std::span<ApiEntry> kernel32ObjectApis();
std::span<ApiEntry> kernel32ThreadApis();
std::span<ApiEntry> kernel32TlsApis();
std::span<ApiEntry> kernel32ExceptionApis();
std::span<ApiEntry> kernel32TextApis();
std::span<ApiEntry> user32DialogApis();
std::span<ApiEntry> user32MessageBoxApis();
std::span<ApiEntry> user32MessageApis();
std::span<ApiEntry> ntdllFileApis();

}  // namespace winload
