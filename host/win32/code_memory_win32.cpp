// Page protection of the host's code, with the real Win32 calls.
#include <windows.h>

#include "host/plugin/platform.h"

namespace quorvane::platform {

// Sets protection only on success, which needs committed memory and the whole range inside one
// region.
bool queryCodeProtection(const void* address, std::size_t size, Protection& protection) {
  MEMORY_BASIC_INFORMATION region;
  if (VirtualQuery(address, &region, sizeof region) == 0) return false;
  if (region.State != MEM_COMMIT) return false;
  // One region has one protection; a range that runs past it is refused.
  const auto end = reinterpret_cast<std::uintptr_t>(address) + size;
  // A region from 0x1000 of size 0x1000 ends at 0x2000: eight bytes at 0x1FF8 pass, eight at
  // 0x1FFC end at 0x2004 and are refused.
  if (end > reinterpret_cast<std::uintptr_t>(region.BaseAddress) + region.RegionSize) {
    return false;
  }
  protection = region.Protect;
  return true;
}

bool isReadable(Protection protection) {
  if ((protection & (PAGE_GUARD | PAGE_NOACCESS)) != 0) return false;
  // The low byte holds the basic protection; modifiers such as PAGE_NOCACHE lie above it.
  // PAGE_EXECUTE alone grants no reading and falls to the default.
  switch (protection & 0xFF) {
    case PAGE_READONLY:
    case PAGE_READWRITE:
    case PAGE_WRITECOPY:
    case PAGE_EXECUTE_READ:
    case PAGE_EXECUTE_READWRITE:
    case PAGE_EXECUTE_WRITECOPY: return true;
    default: return false;
  }
}

bool makeCodeWritable(void* address, std::size_t size, Protection& previous) {
  DWORD old = 0;
  if (!VirtualProtect(address, size, PAGE_EXECUTE_READWRITE, &old)) return false;
  previous = old;
  return true;
}

void restoreCodeProtection(void* address, std::size_t size, Protection previous) {
  DWORD ignored = 0;
  VirtualProtect(address, size, previous, &ignored);
  // Keeps the processor from running stale instructions cached before the bytes were changed.
  FlushInstructionCache(GetCurrentProcess(), address, size);
}

}  // namespace quorvane::platform
