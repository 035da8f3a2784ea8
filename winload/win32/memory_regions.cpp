/*
 * Reads the host's mappings from the kernel's text listing and translates protections between
 * PROT_* bits and PAGE_* values. The two translations are independent of the listing and keep no
 * state.
 */
#include "winload/win32/memory_regions.h"

#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>

namespace winload {

std::vector<HostMapping> hostMappings() {
  std::vector<HostMapping> mappings;
  std::FILE* maps = std::fopen("/proc/self/maps", "r");
  if (maps == nullptr) return mappings;
  char line[512];
  while (std::fgets(line, sizeof line, maps) != nullptr) {
    unsigned long long start = 0, end = 0;
    char permissions[5] = {};
    // The permissions field is four characters such as r-xp, which with the ending zero fills the
    // array. A line that does not parse is skipped.
    if (std::sscanf(line, "%llx-%llx %4s", &start, &end, permissions) != 3) continue;
    if (start > 0xFFFFFFFFull) continue;
    HostMapping mapping;
    mapping.start = static_cast<std::uint32_t>(start);
    // An end of 0x100000000 or beyond does not fit 32 bits and would be cut to a low address, so
    // the last page boundary below 4 GiB is used.
    mapping.end = static_cast<std::uint32_t>(end > 0xFFFFFFFFull ? 0xFFFFF000ull : end);
    mapping.protection = (permissions[0] == 'r' ? PROT_READ : 0) |
                         (permissions[1] == 'w' ? PROT_WRITE : 0) |
                         (permissions[2] == 'x' ? PROT_EXEC : 0);
    mappings.push_back(mapping);
  }
  std::fclose(maps);
  return mappings;
}

std::uint32_t pageProtectionOf(int protection) {
  const bool read = (protection & PROT_READ) != 0;
  const bool write = (protection & PROT_WRITE) != 0;
  if ((protection & PROT_EXEC) != 0) {
    // There is no write-only page value, so write access alone is reported as read and write.
    return write ? page::executeReadWrite : read ? page::executeRead : page::execute;
  }
  return write ? page::readWrite : read ? page::readOnly : page::noAccess;
}

bool hostProtectionOf(std::uint32_t pageProtection, int& protection) {
  switch (pageProtection) {
    case page::noAccess: protection = PROT_NONE; return true;
    case page::readOnly: protection = PROT_READ; return true;
    case page::readWrite:
    // Copy-on-write has no PROT_* bit of its own, so pageProtectionOf turns this result back into
    // readWrite.
    case page::writeCopy: protection = PROT_READ | PROT_WRITE; return true;
    case page::execute: protection = PROT_EXEC; return true;
    case page::executeRead: protection = PROT_READ | PROT_EXEC; return true;
    case page::executeReadWrite:
    case page::executeWriteCopy: protection = PROT_READ | PROT_WRITE | PROT_EXEC; return true;
    default: return false;
  }
}

}  // namespace winload
