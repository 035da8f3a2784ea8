// The process's real page protections, read from /proc/self/maps (under
// qemu-i386 that file shows the emulated process's own mappings).
#pragma once

#include <cstdint>
#include <vector>

#include "winload/win32/win32_constants.h"

namespace winload {

struct HostMapping {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  int protection = 0;  // PROT_* bits
};

// The mappings in ascending order.
std::vector<HostMapping> hostMappings();

// PAGE_* value for PROT_* bits, and back (false for values that are not one
// of the eight basic protections).
std::uint32_t pageProtectionOf(int protection);
bool hostProtectionOf(std::uint32_t pageProtection, int& protection);

}  // namespace winload
