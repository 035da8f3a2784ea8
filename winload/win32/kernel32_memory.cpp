// kernel32's memory functions over the process's real pages: VirtualQuery
// and VirtualProtect in PAGE_* values, FlushInstructionCache, LocalFree.
#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "winload/loader/module_list.h"
#include "winload/loader/process_identity.h"
#include "winload/loader/windows_threads.h"
#include "winload/observed/faults.h"
#include "winload/observed/records.h"
#include "winload/win32/kernel_objects.h"
#include "winload/win32/last_error.h"
#include "winload/win32/memory_regions.h"
#include "winload/win32/win32_modules.h"

namespace winload::kernel32 {

namespace {

#pragma pack(push, 1)
struct MemoryBasicInformation {
  std::uint32_t baseAddress;
  std::uint32_t allocationBase;
  DWORD allocationProtect;
  std::uint32_t regionSize;
  DWORD state;
  DWORD protect;
  DWORD type;
};
#pragma pack(pop)
static_assert(sizeof(MemoryBasicInformation) == 28);

// The allocation an address belongs to: a loaded image as a whole, else the
// host mapping that holds it.
struct Allocation {
  std::uint32_t start;
  std::uint32_t end;
  bool image;
};

const HostMapping* mappingAt(const std::vector<HostMapping>& mappings, std::uint32_t address) {
  for (const HostMapping& mapping : mappings) {
    if (address >= mapping.start && address < mapping.end) return &mapping;
  }
  return nullptr;
}

Allocation allocationAt(const HostMapping& mapping, std::uint32_t address) {
  const std::lock_guard<std::recursive_mutex> guard(loaderLock());
  if (const LoadedModule* module = moduleContaining(address)) {
    return {module->image->base(), module->image->base() + module->image->size(), true};
  }
  return {mapping.start, mapping.end, false};
}

// The end of the run of pages from `address` that share the protection of
// its page and stay inside its allocation.
std::uint32_t runEnd(const std::vector<HostMapping>& mappings, const HostMapping& first,
                     const Allocation& allocation) {
  std::uint32_t end = first.end;
  for (const HostMapping& next : mappings) {
    if (next.start == end && next.protection == first.protection) end = next.end;
  }
  return std::min(end, allocation.end);
}

bool wholeRangeMapped(const std::vector<HostMapping>& mappings, std::uint32_t start,
                      std::uint32_t end) {
  std::uint32_t at = start;
  while (at < end) {
    const HostMapping* mapping = mappingAt(mappings, at);
    if (mapping == nullptr) return false;
    at = mapping->end;
  }
  return true;
}

}  // namespace

SIZE_T WINAPI VirtualQuery(const void* address, void* buffer, SIZE_T length) {
  if (length < sizeof(MemoryBasicInformation)) return failWith<SIZE_T>(error::badLength, 0);
  const std::uint32_t at = addressOf(address);
  if (at > memory::highestUserAddress) return failWith<SIZE_T>(error::invalidParameter, 0);
  const std::uint32_t pageStart = at & ~(pageSize - 1);
  const std::vector<HostMapping> mappings = hostMappings();
  MemoryBasicInformation info{};
  info.baseAddress = pageStart;
  if (const HostMapping* mapping = mappingAt(mappings, at)) {
    const Allocation allocation = allocationAt(*mapping, at);
    info.allocationBase = allocation.start;
    info.allocationProtect =
        allocation.image ? page::executeWriteCopy : pageProtectionOf(mapping->protection);
    info.regionSize = runEnd(mappings, *mapping, allocation) - pageStart;
    info.state = memory::commit;
    info.protect = pageProtectionOf(mapping->protection);
    info.type = allocation.image ? memory::imageType : memory::privateType;
  } else {
    std::uint32_t end = memory::highestUserAddress + 1;
    for (const HostMapping& next : mappings) {
      if (next.start > at) {
        end = std::min(end, next.start);
        break;
      }
    }
    info.regionSize = end - pageStart;
    info.state = memory::free;
    info.protect = page::noAccess;
  }
  std::memcpy(buffer, &info, sizeof info);
  return sizeof info;
}

// Every page of [address, address + size) gets the new protection; the old
// one of the first page is reported. The pages must all be committed and in
// one allocation (ERROR_INVALID_ADDRESS otherwise).
BOOL WINAPI VirtualProtect(void* address, SIZE_T size, DWORD newProtection, DWORD* oldProtection) {
  if (oldProtection == nullptr) return failWith(error::noAccess, FALSE_);
  int protection = 0;
  if (!hostProtectionOf(newProtection, protection))
    return failWith(error::invalidParameter, FALSE_);
  const std::uint32_t start = addressOf(address) & ~(pageSize - 1);
  const std::uint64_t last =
      static_cast<std::uint64_t>(addressOf(address)) + std::max<SIZE_T>(size, 1);
  const std::uint32_t end =
      static_cast<std::uint32_t>((last + pageSize - 1) & ~std::uint64_t{pageSize - 1});
  const std::vector<HostMapping> mappings = hostMappings();
  const HostMapping* first = mappingAt(mappings, start);
  if (first == nullptr || !wholeRangeMapped(mappings, start, end)) {
    return failWith(error::invalidAddress, FALSE_);
  }
  const Allocation allocation = allocationAt(*first, start);
  if (allocation.image && end > allocation.end) return failWith(error::invalidAddress, FALSE_);
  const DWORD old = pageProtectionOf(first->protection);
  if (mprotect(pointerAt<void>(start), end - start, protection) != 0) {
    return failWith(error::invalidAddress, FALSE_);
  }
  *oldProtection = old;
  return TRUE_;
}

// On x86 the processor keeps its caches coherent; the call is recorded.
BOOL WINAPI FlushInstructionCache(HANDLE process, const void* address, SIZE_T size) {
  if (!refersToThisProcess(process)) return failWith(error::invalidHandle, FALSE_);
  recordFlush({addressOf(address), size});
  return TRUE_;
}

// The loader never hands out local memory (its FormatMessageA allocates
// nothing), so only null is a valid argument.
void* WINAPI LocalFree(void* memory) {
  if (memory == nullptr) return nullptr;
  recordFault("LocalFree of memory no Local function allocated");
  return failWith<void*>(error::invalidHandle, memory);
}

}  // namespace winload::kernel32

namespace winload {

std::span<ApiEntry> kernel32MemoryApis() {
  using namespace kernel32;
  static ApiEntry entries[] = {
      WINLOAD_API("KERNEL32.dll", VirtualQuery, stdcallFunction, faithful),
      WINLOAD_API("KERNEL32.dll", VirtualProtect, stdcallFunction, faithful),
      WINLOAD_API("KERNEL32.dll", FlushInstructionCache, stdcallFunction, faithful),
      WINLOAD_API("KERNEL32.dll", LocalFree, stdcallFunction, minimal),
  };
  return entries;
}

}  // namespace winload
