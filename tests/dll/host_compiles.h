// The host's compile entry for the DLL tests: the mock host's machine code
// (tests/mock_host_x86.cpp), whose compile function records what reached it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "testing/mock_host/mock_host_x86.h"

namespace quorvane::dll_testing {

struct SeenCompile {
  std::uint32_t context = 0;
  const char* pointer = nullptr;
  std::string text;
  std::uint32_t block = 0;  // the DLL's heap block holding the text, 0 for none
};

// What the host's compile function received, in order; read it once the
// threads that compile have ended.
std::vector<SeenCompile>& seenCompiles();
// What it returns for a context.
std::uint32_t resultFor(std::uint32_t context);

// The first eight bytes of the compile entry.
std::vector<std::uint8_t> compileEntryBytes();
inline const std::vector<std::uint8_t> hostEntryBytes = {0x83, 0xEC, 0x18, 0x53,
                                                         0x8B, 0x5C, 0x24, 0x20};

// The compile entry called as the host's code calls it, registers and stack
// recorded around the call, from any thread.
CheckedCall compileThroughHost(std::uint32_t context, const char* code);

}  // namespace quorvane::dll_testing
