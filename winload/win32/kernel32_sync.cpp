// kernel32's critical sections, with the fields of the structure kept as
// Windows XP documents them: LockCount -1 when free, RecursionCount, and the
// owning thread's id. A thread that enters a section another thread holds
// waits until it is left.
//
// Misuse that Windows leaves undefined, where it deadlocks, crashes or
// corrupts later, is a recorded fault here: using a section that was never
// initialised (a zeroed one) or is deleted, initialising one twice, deleting
// one a thread holds, leaving one the thread does not hold.
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>

#include "winload/loader/process_identity.h"
#include "winload/observed/faults.h"
#include "winload/win32/win32_constants.h"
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

std::mutex& lock() {
  static std::mutex mutex;
  return mutex;
}

std::condition_variable& sectionLeft() {
  static std::condition_variable left;
  return left;
}

// The sections initialised and not deleted.
std::set<const CriticalSection*>& live() {
  static std::set<const CriticalSection*> sections;
  return sections;
}

std::string where(const CriticalSection* section) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", addressOf(section));
  return text;
}

// Under lock(): whether the section may be used; records the fault if not,
// and takes it as initialised from then on, so one misuse is one fault.
bool checkLive(const CriticalSection* section, const char* function) {
  if (live().count(section) != 0) return true;
  recordFault(std::string(function) + " on the critical section at " + where(section) +
              ", which is not initialised (zeroed, or deleted)");
  live().insert(section);
  return false;
}

bool heldByOtherThread(const CriticalSection& section) {
  return section.recursionCount > 0 && section.owningThread != currentThreadId();
}

void take(CriticalSection& section) {
  ++section.recursionCount;
  section.owningThread = currentThreadId();
}

void initialise(CriticalSection* section, DWORD spinCount, const char* function) {
  const std::lock_guard<std::mutex> guard(lock());
  if (live().count(section) != 0) {
    recordFault(std::string(function) + " of the critical section at " + where(section) +
                ", which is initialised already");
  }
  std::memset(section, 0, sizeof *section);
  section->lockCount = -1;
  section->spinCount = spinCount;
  live().insert(section);
}

}  // namespace

void WINAPI InitializeCriticalSection(CriticalSection* section) {
  initialise(section, 0, "InitializeCriticalSection");
}

BOOL WINAPI InitializeCriticalSectionAndSpinCount(CriticalSection* section, DWORD spinCount) {
  initialise(section, spinCount, "InitializeCriticalSectionAndSpinCount");
  return TRUE_;
}

void WINAPI DeleteCriticalSection(CriticalSection* section) {
  const std::lock_guard<std::mutex> guard(lock());
  if (!checkLive(section, "DeleteCriticalSection")) {
    live().erase(section);
    return;
  }
  if (section->recursionCount > 0) {
    recordFault("DeleteCriticalSection of the critical section at " + where(section) +
                ", which thread " + std::to_string(section->owningThread) + " holds");
  }
  live().erase(section);
  std::memset(section, 0, sizeof *section);
}

void WINAPI EnterCriticalSection(CriticalSection* section) {
  std::unique_lock<std::mutex> guard(lock());
  checkLive(section, "EnterCriticalSection");
  ++section->lockCount;
  sectionLeft().wait(guard, [&] { return !heldByOtherThread(*section); });
  take(*section);
}

BOOL WINAPI TryEnterCriticalSection(CriticalSection* section) {
  const std::lock_guard<std::mutex> guard(lock());
  checkLive(section, "TryEnterCriticalSection");
  if (heldByOtherThread(*section)) return FALSE_;
  ++section->lockCount;
  take(*section);
  return TRUE_;
}

void WINAPI LeaveCriticalSection(CriticalSection* section) {
  const std::lock_guard<std::mutex> guard(lock());
  checkLive(section, "LeaveCriticalSection");
  if (section->recursionCount <= 0 || section->owningThread != currentThreadId()) {
    recordFault("LeaveCriticalSection on the critical section at " + where(section) +
                ", which this thread does not hold");
    return;
  }
  --section->lockCount;
  if (--section->recursionCount == 0) {
    section->owningThread = 0;
    sectionLeft().notify_all();
  }
}

}  // namespace winload::kernel32

namespace winload {

std::size_t liveCriticalSections() {
  const std::lock_guard<std::mutex> guard(kernel32::lock());
  return kernel32::live().size();
}

std::span<ApiEntry> kernel32SyncApis() {
  using namespace kernel32;
  static ApiEntry entries[] = {
      WINLOAD_API("KERNEL32.dll", InitializeCriticalSection, stdcallFunction, faithful),
      WINLOAD_API("KERNEL32.dll", InitializeCriticalSectionAndSpinCount, stdcallFunction, faithful),
      WINLOAD_API("KERNEL32.dll", DeleteCriticalSection, stdcallFunction, faithful),
      WINLOAD_API("KERNEL32.dll", EnterCriticalSection, stdcallFunction, faithful),
      WINLOAD_API("KERNEL32.dll", TryEnterCriticalSection, stdcallFunction, faithful),
      WINLOAD_API("KERNEL32.dll", LeaveCriticalSection, stdcallFunction, faithful),
  };
  return entries;
}

}  // namespace winload
