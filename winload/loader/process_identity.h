// Who the process is, as Windows functions report it: the ids, and the
// executable's module handle (the host's program, which the loader stands in
// for and which has no image of its own here).
#pragma once

#include <cstdint>
#include <string>

namespace winload {

std::uint32_t currentProcessId();
std::uint32_t currentThreadId();

// A fixed handle for the executable, as GetModuleHandleA(NULL) returns it.
std::uint32_t executableModuleHandle();

// The executable's Windows path, as GetModuleFileNameA(NULL) reports it.
const std::string& executableWindowsPath();
void setExecutableWindowsPath(std::string path);

}  // namespace winload
