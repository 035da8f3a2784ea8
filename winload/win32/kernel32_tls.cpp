// kernel32's TLS slots and last error, kept in the thread block where
// Windows keeps them: the first 64 slots in TlsSlots, the next 1024 in the
// expansion array, allocated on first use. An index is the process's, its
// slot each thread's: TlsFree empties it in every thread.
#include <mutex>

#include "winload/loader/thread_block.h"
#include "winload/win32/last_error.h"
#include "winload/win32/win32_modules.h"

namespace winload::kernel32 {

namespace {

constexpr DWORD slotCount = tlsSlotCount + tlsExpansionSlotCount;

std::mutex& lock() {
  static std::mutex mutex;
  return mutex;
}

bool slotsInUse[slotCount];

}  // namespace

DWORD WINAPI TlsAlloc() {
  ThreadBlock& block = currentThreadBlock();
  const std::lock_guard<std::mutex> guard(lock());
  for (DWORD index = 0; index < slotCount; ++index) {
    if (slotsInUse[index]) continue;
    std::uint32_t* slot = tlsSlotOf(block, index);
    if (slot == nullptr) break;
    slotsInUse[index] = true;
    *slot = 0;
    return index;
  }
  return failWith(error::noMoreItems, tlsOutOfIndexes);
}

BOOL WINAPI TlsFree(DWORD index) {
  const std::lock_guard<std::mutex> guard(lock());
  if (index >= slotCount || !slotsInUse[index]) return failWith(error::invalidParameter, FALSE_);
  slotsInUse[index] = false;
  forEachThreadBlock([&](ThreadBlock& thread) {
    if (index < tlsSlotCount || thread.tlsExpansionSlots != 0) *tlsSlotOf(thread, index) = 0;
  });
  return TRUE_;
}

// Sets the last error to 0 on success, so that a stored 0 can be told from a
// failure.
void* WINAPI TlsGetValue(DWORD index) {
  if (index >= slotCount) return failWith<void*>(error::invalidParameter, nullptr);
  std::uint32_t* slot = tlsSlotOf(currentThreadBlock(), index);
  if (slot == nullptr) return failWith<void*>(error::notEnoughMemory, nullptr);
  setLastError(error::success);
  return pointerAt<void>(*slot);
}

BOOL WINAPI TlsSetValue(DWORD index, void* value) {
  if (index >= slotCount) return failWith(error::invalidParameter, FALSE_);
  std::uint32_t* slot = tlsSlotOf(currentThreadBlock(), index);
  if (slot == nullptr) return failWith(error::notEnoughMemory, FALSE_);
  *slot = addressOf(value);
  return TRUE_;
}

DWORD WINAPI GetLastError() { return lastError(); }

void WINAPI SetLastError(DWORD code) { setLastError(code); }

}  // namespace winload::kernel32

namespace winload {

std::size_t allocatedTlsIndexes() {
  const std::lock_guard<std::mutex> guard(kernel32::lock());
  std::size_t count = 0;
  for (const bool used : kernel32::slotsInUse) count += used ? 1 : 0;
  return count;
}

std::span<ApiEntry> kernel32TlsApis() {
  using namespace kernel32;
  static ApiEntry entries[] = {
      WINLOAD_API("KERNEL32.dll", TlsAlloc, stdcallFunction, faithful),
      WINLOAD_API("KERNEL32.dll", TlsFree, stdcallFunction, faithful),
      WINLOAD_API("KERNEL32.dll", TlsGetValue, stdcallFunction, faithful),
      WINLOAD_API("KERNEL32.dll", TlsSetValue, stdcallFunction, faithful),
      WINLOAD_API("KERNEL32.dll", GetLastError, stdcallFunction, faithful),
      WINLOAD_API("KERNEL32.dll", SetLastError, stdcallFunction, faithful),
  };
  return entries;
}

}  // namespace winload
