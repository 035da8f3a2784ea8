// kernel32's TLS slots and last error, kept in the thread block where
// Windows keeps them: the first 64 slots in TlsSlots, the next 1024 in the
// expansion array, allocated on first use.
#include <cstdlib>

#include "winload/win32/last_error.h"
#include "winload/win32/win32_modules.h"

namespace winload::kernel32 {

namespace {

constexpr DWORD slotCount = tlsSlotCount + tlsExpansionSlotCount;

bool slotsInUse[slotCount];

std::uint32_t* slotAddress(DWORD index) {
  ThreadBlock& block = currentThreadBlock();
  if (index < tlsSlotCount) return &block.tlsSlots[index];
  if (block.tlsExpansionSlots == 0) {
    void* expansion = std::calloc(tlsExpansionSlotCount, sizeof(std::uint32_t));
    if (expansion == nullptr) return nullptr;
    block.tlsExpansionSlots = addressOf(expansion);
  }
  return pointerAt<std::uint32_t>(block.tlsExpansionSlots) + (index - tlsSlotCount);
}

}  // namespace

DWORD WINAPI TlsAlloc() {
  for (DWORD index = 0; index < slotCount; ++index) {
    if (slotsInUse[index]) continue;
    std::uint32_t* slot = slotAddress(index);
    if (slot == nullptr) break;
    slotsInUse[index] = true;
    *slot = 0;
    return index;
  }
  return failWith(error::noMoreItems, tlsOutOfIndexes);
}

// Sets the last error to 0 on success, so that a stored 0 can be told from a
// failure.
void* WINAPI TlsGetValue(DWORD index) {
  if (index >= slotCount) return failWith<void*>(error::invalidParameter, nullptr);
  std::uint32_t* slot = slotAddress(index);
  if (slot == nullptr) return failWith<void*>(error::notEnoughMemory, nullptr);
  setLastError(error::success);
  return pointerAt<void>(*slot);
}

BOOL WINAPI TlsSetValue(DWORD index, void* value) {
  if (index >= slotCount) return failWith(error::invalidParameter, FALSE_);
  std::uint32_t* slot = slotAddress(index);
  if (slot == nullptr) return failWith(error::notEnoughMemory, FALSE_);
  *slot = addressOf(value);
  return TRUE_;
}

DWORD WINAPI GetLastError() { return lastError(); }

void WINAPI SetLastError(DWORD code) { setLastError(code); }

}  // namespace winload::kernel32

namespace winload {

std::span<ApiEntry> kernel32TlsApis() {
  using namespace kernel32;
  static ApiEntry entries[] = {
      WINLOAD_API("KERNEL32.dll", TlsAlloc, stdcallFunction, faithful),
      WINLOAD_API("KERNEL32.dll", TlsGetValue, stdcallFunction, faithful),
      WINLOAD_API("KERNEL32.dll", TlsSetValue, stdcallFunction, faithful),
      WINLOAD_API("KERNEL32.dll", GetLastError, stdcallFunction, faithful),
      WINLOAD_API("KERNEL32.dll", SetLastError, stdcallFunction, faithful),
  };
  return entries;
}

}  // namespace winload
