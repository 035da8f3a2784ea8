// The registry of the implementations of the functions and data a DLL
// imports, found by DLL name (without regard to case, as Windows matches module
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

// Adds a table of implementations. The Win32 and C-runtime modules register
// theirs (win32/win32_modules.h, msvcrt/msvcrt_module.h) before a DLL that
// imports them is loaded; the loader core knows none of them by name.
void registerApis(std::span<ApiEntry> table);

// The implementation of `dll`!`name`, or null.
ApiEntry* findApi(std::string_view dll, std::string_view name);

// The names of the modules implementations were registered for, in the
// order of their first registration ("KERNEL32.dll", ...).
std::span<const char* const> builtInModules();

}  // namespace winload
