// kernel32's critical sections, with the fields of the structure kept as
// Windows XP documents them: LockCount -1 when free, RecursionCount, and the
// owning thread's id. The loader runs one thread, so a section can only be
// held by that thread; waiting for another owner would never end.
#include <cstring>

#include "winload/loader/process_identity.h"
#include "winload/loader/win32_types.h"
#include "winload/observed/faults.h"
#include "winload/win32/win32_modules.h"

namespace winload::kernel32 {

struct CriticalSection {
  std::uint32_t debugInfo;
  LONG lockCount;
  LONG recursionCount;
  std::uint32_t owningThread;
  std::uint32_t lockSemaphore;
  std::uint32_t spinCount;
};
static_assert(sizeof(CriticalSection) == 24);

namespace {

bool heldByOtherThread(const CriticalSection& section) {
  return section.recursionCount > 0 && section.owningThread != currentThreadId();
}

void enter(CriticalSection& section) {
  ++section.lockCount;
  ++section.recursionCount;
  section.owningThread = currentThreadId();
}

}  // namespace

void WINAPI InitializeCriticalSection(CriticalSection* section) {
  std::memset(section, 0, sizeof *section);
  section->lockCount = -1;
}

void WINAPI DeleteCriticalSection(CriticalSection* section) {
  std::memset(section, 0, sizeof *section);
}

void WINAPI EnterCriticalSection(CriticalSection* section) {
  if (heldByOtherThread(*section)) {
    fatal("EnterCriticalSection on a section thread " + std::to_string(section->owningThread) +
          " holds would never return");
  }
  enter(*section);
}

BOOL WINAPI TryEnterCriticalSection(CriticalSection* section) {
  if (heldByOtherThread(*section)) return FALSE_;
  enter(*section);
  return TRUE_;
}

void WINAPI LeaveCriticalSection(CriticalSection* section) {
  if (section->recursionCount <= 0 || section->owningThread != currentThreadId()) {
    recordFault("LeaveCriticalSection on a section this thread does not hold");
    return;
  }
  --section->lockCount;
  if (--section->recursionCount == 0) section->owningThread = 0;
}

}  // namespace winload::kernel32

namespace winload {

std::span<ApiEntry> kernel32SyncApis() {
  using namespace kernel32;
  static ApiEntry entries[] = {
      WINLOAD_API("KERNEL32.dll", InitializeCriticalSection, stdcallFunction, faithful),
      WINLOAD_API("KERNEL32.dll", DeleteCriticalSection, stdcallFunction, faithful),
      WINLOAD_API("KERNEL32.dll", EnterCriticalSection, stdcallFunction, faithful),
      WINLOAD_API("KERNEL32.dll", TryEnterCriticalSection, stdcallFunction, faithful),
      WINLOAD_API("KERNEL32.dll", LeaveCriticalSection, stdcallFunction, faithful),
  };
  return entries;
}

}  // namespace winload
