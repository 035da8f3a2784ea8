// The process's real page protections, read from /proc/self/maps (under
// qemu-i386 that file shows the emulated process's own mappings).
#pragma once

#include <cstdint>
#include <vector>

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

namespace page {
inline constexpr std::uint32_t noAccess = 0x01;
inline constexpr std::uint32_t readOnly = 0x02;
inline constexpr std::uint32_t readWrite = 0x04;
inline constexpr std::uint32_t writeCopy = 0x08;
inline constexpr std::uint32_t execute = 0x10;
inline constexpr std::uint32_t executeRead = 0x20;
inline constexpr std::uint32_t executeReadWrite = 0x40;
inline constexpr std::uint32_t executeWriteCopy = 0x80;
}  // namespace page

}  // namespace winload
