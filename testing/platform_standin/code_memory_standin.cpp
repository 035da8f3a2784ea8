// Page protection of code on the Linux stand-in: the mapping table of the
// process tells the protection, mprotect changes it.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "host/plugin/platform.h"

namespace quorvane::platform {

namespace {

// The protection of every byte of [first, last], as PROT_* bits, when the
// whole range is mapped with one protection.
bool mappedProtection(std::uintptr_t first, std::uintptr_t last, Protection& protection) {
  std::FILE* maps = std::fopen("/proc/self/maps", "r");
  if (maps == nullptr) return false;
  bool found = false;
  bool uniform = true;
  std::uintptr_t coveredUpTo = first;  // the next byte that still needs a mapping
  char line[512];
  while (std::fgets(line, sizeof line, maps) != nullptr) {
    unsigned long long start = 0, end = 0;
    char perms[5] = {};
    if (std::sscanf(line, "%llx-%llx %4s", &start, &end, perms) != 3) continue;
    if (end <= coveredUpTo || start > coveredUpTo) continue;
    const Protection here = (perms[0] == 'r' ? PROT_READ : 0) | (perms[1] == 'w' ? PROT_WRITE : 0) |
                            (perms[2] == 'x' ? PROT_EXEC : 0);
    if (found && here != protection) uniform = false;
    protection = here;
    found = true;
    if (end > last) {
      std::fclose(maps);
      return uniform;
    }
    coveredUpTo = static_cast<std::uintptr_t>(end);
  }
  std::fclose(maps);
  return false;
}

struct PageRange {
  void* start;
  std::size_t length;
};

PageRange pagesOf(const void* address, std::size_t size) {
  const auto pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto first = reinterpret_cast<std::uintptr_t>(address) & ~(pageSize - 1);
  const auto end =
      (reinterpret_cast<std::uintptr_t>(address) + size + pageSize - 1) & ~(pageSize - 1);
  return {reinterpret_cast<void*>(first), static_cast<std::size_t>(end - first)};
}

}  // namespace

bool queryCodeProtection(const void* address, std::size_t size, Protection& protection) {
  if (size == 0) return false;
  const auto first = reinterpret_cast<std::uintptr_t>(address);
  return mappedProtection(first, first + size - 1, protection);
}

bool isReadable(Protection protection) { return (protection & PROT_READ) != 0; }

bool makeCodeWritable(void* address, std::size_t size, Protection& previous) {
  if (!queryCodeProtection(address, size, previous)) return false;
  const PageRange pages = pagesOf(address, size);
  return mprotect(pages.start, pages.length, PROT_READ | PROT_WRITE | PROT_EXEC) == 0;
}

void restoreCodeProtection(void* address, std::size_t size, Protection previous) {
  const PageRange pages = pagesOf(address, size);
  mprotect(pages.start, pages.length, static_cast<int>(previous));
  __builtin___clear_cache(static_cast<char*>(address), static_cast<char*>(address) + size);
}

}  // namespace quorvane::platform
