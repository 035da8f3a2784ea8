// The loader's implementations of the functions and data a DLL imports,
// found by DLL name (without regard to case, as Windows matches module
// names) and function name (exactly). Each says how faithfully it follows
// Windows, and counts the calls that came in through an import.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace winload {

enum class ApiKind {
  stdcallFunction,  // Win32: the callee removes the arguments
  cdeclFunction,    // msvcrt: the caller removes them
  data,             // the import's address is the data's address
};

enum class Fidelity {
  faithful,  // Windows' semantics and return values for the calls the DLL makes
  minimal,   // what the runtime needs at start-up and shutdown, documented behaviour otherwise
};

struct ApiEntry {
  const char* dll;
  const char* name;
  const void* address;
  ApiKind kind;
  Fidelity fidelity;
  std::uint32_t calls = 0;  // calls made through an import address table
};

#define WINLOAD_API(dll, function, kind, fidelity)                                      \
  ::winload::ApiEntry {                                                                 \
    dll, #function, reinterpret_cast<const void*>(&function), ::winload::ApiKind::kind, \
        ::winload::Fidelity::fidelity                                                   \
  }

// The implementation of `dll`!`name`, or null.
ApiEntry* findApi(std::string_view dll, std::string_view name);

// Every implementation, module by module.
std::span<ApiEntry* const> allApis();

// The names of the modules the implementations stand for.
bool isBuiltInModule(std::string_view dll);

// The tables, one per file of implementations.
std::span<ApiEntry> kernel32FileApis();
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
std::span<ApiEntry> msvcrtStdioApis();
std::span<ApiEntry> msvcrtLowIoApis();
std::span<ApiEntry> msvcrtHeapApis();
std::span<ApiEntry> msvcrtStringApis();
std::span<ApiEntry> msvcrtRuntimeApis();
std::span<ApiEntry> msvcrtJumpApis();

}  // namespace winload
