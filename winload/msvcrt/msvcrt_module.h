// The C runtime the loader implements, msvcrt.dll, as tables of the loader's
// registry (loader/api_registry.h).
#pragma once

#include <span>

#include "winload/loader/api_registry.h"

namespace winload {

// Registers its implementations; again does nothing.
void registerMsvcrtModule();

// The tables, one per file of implementations.
std::span<ApiEntry> msvcrtStdioApis();
std::span<ApiEntry> msvcrtLowIoApis();
std::span<ApiEntry> msvcrtHeapApis();
std::span<ApiEntry> msvcrtStringApis();
std::span<ApiEntry> msvcrtRuntimeApis();
std::span<ApiEntry> msvcrtJumpApis();

}  // namespace winload
