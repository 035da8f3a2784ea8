// The C runtime the loader implements, msvcrt.dll, as tables of the loader's
// registry (loader/api_registry.h).
#pragma once

#include <cstddef>
#include <span>

#include "winload/loader/api_registry.h"

namespace winload {

// Registers its implementations; again does nothing.
void registerMsvcrtModule();

// Hands every stream's buffered bytes to its file, as exit does; 0, or EOF
// when one could not be written.
int flushAllStreams();

// What the module holds, for the accounting (observed/holdings.h), which
// registerMsvcrtModule enters.
std::size_t openStreams();

// The tables, one per file of implementations.
std::span<ApiEntry> msvcrtStdioApis();
std::span<ApiEntry> msvcrtLowIoApis();
std::span<ApiEntry> msvcrtHeapApis();
std::span<ApiEntry> msvcrtStringApis();
std::span<ApiEntry> msvcrtRuntimeApis();
std::span<ApiEntry> msvcrtJumpApis();

}  // namespace winload
