// kernel32's process and thread functions: ids, threads started and ended,
// priority, affinity and time. A thread's context, and suspending a running
// thread, are not offered.
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include "winload/loader/process_identity.h"
#include "winload/observed/faults.h"
#include "winload/win32/kernel_objects.h"
#include "winload/win32/last_error.h"
#include "winload/win32/threads.h"
#include "winload/win32/win32_modules.h"

namespace winload::kernel32 {

namespace {

// 100-ns intervals between 1601-01-01 and 1970-01-01.
constexpr std::uint64_t unixEpochAsFileTime = 116444736000000000ull;

// Kept per thread and only recorded: SetThreadPriority stores it and GetThreadPriority gives it
// back, and neither passes it to the host's scheduler. A new thread begins at normal.
thread_local int threadPriority = priority::normal;

// One bit per online processor, from bit 0 up: with 4 processors, (1 << 4) - 1 gives 0xF.
DWORD processorMask() {
  const long processors = sysconf(_SC_NPROCESSORS_ONLN);
  // sysconf gives -1 on failure; one processor is then assumed, so the mask is never 0.
  if (processors <= 0) return 1;
  // Shifting a 32-bit value by 32 or more is undefined, so from 32 processors on the full mask is
  // given directly.
  return processors >= 32 ? 0xFFFFFFFF : (1u << processors) - 1;
}

// The levels from lowest to highest form one unbroken range; idle and timeCritical are accepted as
// single values besides it.
bool isValidPriority(int priority) {
  return priority == priority::idle || priority == priority::timeCritical ||
         (priority >= priority::lowest && priority <= priority::highest);
}

}  // namespace

HANDLE WINAPI GetCurrentProcess() { return currentProcessPseudoHandle; }
DWORD WINAPI GetCurrentProcessId() { return currentProcessId(); }
// The pseudo-handle means whichever thread uses it: handed to another thread, it stands for that
// one. refersToThisThread recognises it without a table lookup.
HANDLE WINAPI GetCurrentThread() { return currentThreadPseudoHandle; }
DWORD WINAPI GetCurrentThreadId() { return currentThreadId(); }

int WINAPI GetThreadPriority(HANDLE thread) {
  // The priority is thread_local, so another thread's cannot be reached from here; even a valid
  // handle to one is refused.
  if (!refersToThisThread(thread)) return failWith(error::invalidHandle, priority::errorReturn);
  return threadPriority;
}

BOOL WINAPI SetThreadPriority(HANDLE thread, int priority) {
  if (!refersToThisThread(thread)) return failWith(error::invalidHandle, FALSE_);
  // Checked before the store, so a refused value leaves the earlier priority in force.
  if (!isValidPriority(priority)) return failWith(error::invalidParameter, FALSE_);
  threadPriority = priority;
  return TRUE_;
}

// Both masks are the same: the process counts as free to run on every online processor.
BOOL WINAPI GetProcessAffinityMask(HANDLE process, DWORD* processMask, DWORD* systemMask) {
  if (!refersToThisProcess(process)) return failWith(error::invalidHandle, FALSE_);
  if (processMask == nullptr || systemMask == nullptr) return failWith(error::noAccess, FALSE_);
  *processMask = processorMask();
  *systemMask = processorMask();
  return TRUE_;
}

// A mask must name processors of the system, and at least one.
BOOL WINAPI SetProcessAffinityMask(HANDLE process, DWORD mask) {
  if (!refersToThisProcess(process)) return failWith(error::invalidHandle, FALSE_);
  // With 4 processors the system mask is 0xF: 0x5 passes, while 0x10 names a processor outside it
  // and is refused. An accepted mask is not stored, so GetProcessAffinityMask reports the same
  // value afterwards.
  if (mask == 0 || (mask & ~processorMask()) != 0) return failWith(error::invalidParameter, FALSE_);
  return TRUE_;
}

// A context is defined only for a suspended thread, and the calling thread
// runs.
BOOL WINAPI GetThreadContext(HANDLE thread, void* /*context*/) {
  if (!refersToThisThread(thread)) return failWith(error::invalidHandle, FALSE_);
  return failWith(error::notSupported, FALSE_);
}

BOOL WINAPI SetThreadContext(HANDLE thread, const void* /*context*/) {
  if (!refersToThisThread(thread)) return failWith(error::invalidHandle, FALSE_);
  return failWith(error::notSupported, FALSE_);
}

// Suspending a running thread, the caller's own among them, is not offered:
// the caller's would never return.
DWORD WINAPI SuspendThread(HANDLE thread) {
  // This test comes before the lookup because the pseudo-handle is not in the table and objectOf
  // would not find it.
  if (refersToThisThread(thread)) fatal("SuspendThread of the calling thread would never return");
  // The shared pointer keeps the object alive even if another thread closes the handle after the
  // lookup.
  const std::shared_ptr<KernelObject> object = objectOf(thread);
  if (object == nullptr || object->kind != KernelObject::Kind::thread)
    return failWith(error::invalidHandle, suspendFailed);
  return failWith(error::notSupported, suspendFailed);
}

// A thread started suspended runs; any other is not suspended (its previous
// count is 0).
DWORD WINAPI ResumeThread(HANDLE thread) {
  // The calling thread is running, so its count is 0. Its pseudo-handle has to be answered here,
  // since the lookup below would call it invalid.
  if (refersToThisThread(thread)) return 0;
  const std::shared_ptr<KernelObject> object = objectOf(thread);
  // A handle to an event, file or other object fails just as an unknown handle does.
  if (object == nullptr || object->kind != KernelObject::Kind::thread)
    return failWith(error::invalidHandle, suspendFailed);
  return resumeThread(object);
}

// The security attributes are ignored, and of the flags only createSuspended is looked at; other
// bits are dropped without an error.
HANDLE WINAPI CreateThread(void* /*securityAttributes*/, SIZE_T stackSize, std::uint32_t start,
                           std::uint32_t parameter, DWORD flags, DWORD* id) {
  if (start == 0) return failWith<HANDLE>(error::invalidParameter, nullptr);
  return startThread(start, parameter, stackSize, (flags & createSuspended) != 0, id);
}

[[noreturn]] void WINAPI ExitThread(DWORD code) { exitCurrentThread(code); }

// Unlike the priority functions, this takes a handle to any thread in the table. The pseudo-handle
// is translated to the thread's own object first.
BOOL WINAPI GetExitCodeThread(HANDLE thread, DWORD* code) {
  const std::shared_ptr<KernelObject> object =
      thread == currentThreadPseudoHandle ? currentThreadObject() : objectOf(thread);
  if (object == nullptr || object->kind != KernelObject::Kind::thread)
    return failWith(error::invalidHandle, FALSE_);
  if (code == nullptr) return failWith(error::noAccess, FALSE_);
  // signalled and exitCode are shared with the thread that ends, so both are read under one hold
  // of the lock. Until signalled is set the answer is threadStillActive; a thread that ended with
  // that same code looks no different.
  const std::lock_guard<std::recursive_mutex> guard(objectLock());
  *code = object->signalled ? object->exitCode : threadStillActive;
  return TRUE_;
}

void WINAPI Sleep(DWORD milliseconds) {
  // A zero wait only gives up the processor, so that another ready thread may run.
  if (milliseconds == 0) {
    sched_yield();
    return;
  }
  // Split into seconds and nanoseconds because nanosleep refuses a nanosecond part of a full
  // second or more: 2500 ms becomes 2 s and 500000000 ns.
  timespec duration{static_cast<time_t>(milliseconds / 1000),
                    static_cast<long>(milliseconds % 1000) * 1000000};
  // A signal can end nanosleep early. It then writes the time left into the same duration, so the
  // next round sleeps only the remainder.
  while (nanosleep(&duration, &duration) != 0) {
  }
}

void WINAPI GetSystemTimeAsFileTime(std::uint32_t* fileTime) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // Counted in 100-ns units. One second and 500 ns after the Unix epoch gives 116444736000000000 +
  // 10000000 + 5. The seconds are widened before multiplying, so a 32-bit time_t cannot overflow.
  const std::uint64_t value = unixEpochAsFileTime +
                              static_cast<std::uint64_t>(now.tv_sec) * 10000000ull +
                              static_cast<std::uint64_t>(now.tv_nsec) / 100;
  // The low half goes first, as in a FILETIME.
  fileTime[0] = static_cast<std::uint32_t>(value);
  fileTime[1] = static_cast<std::uint32_t>(value >> 32);
}

std::uint64_t WINAPI GetTickCount64() {
  timespec now{};
  // The monotonic clock is not moved when the wall clock is set, so differences between two calls
  // stay meaningful. 12 s and 345678901 ns give 12345.
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000 +
         static_cast<std::uint64_t>(now.tv_nsec) / 1000000;
}

// No debugger is attached to the loader's process.
BOOL WINAPI IsDebuggerPresent() { return FALSE_; }

// Without a debugger attached the text goes nowhere.
void WINAPI OutputDebugStringA(const char* /*text*/) {}

}  // namespace winload::kernel32

namespace winload {

// The array is static, so the span stays valid after the return and each call gives the same
// entries. A function added above is part of this list only once it has an entry here.
std::span<ApiEntry> kernel32ThreadApis() {
  using namespace kernel32;
  static ApiEntry entries[] = {
      WINLOAD_API("KERNEL32.dll", GetCurrentProcess, stdcallFunction, faithful),
      WINLOAD_API("KERNEL32.dll", GetCurrentProcessId, stdcallFunction, faithful),
      WINLOAD_API("KERNEL32.dll", GetCurrentThread, stdcallFunction, faithful),
      WINLOAD_API("KERNEL32.dll", GetCurrentThreadId, stdcallFunction, faithful),
      WINLOAD_API("KERNEL32.dll", GetThreadPriority, stdcallFunction, minimal),
      WINLOAD_API("KERNEL32.dll", SetThreadPriority, stdcallFunction, minimal),
      WINLOAD_API("KERNEL32.dll", GetProcessAffinityMask, stdcallFunction, minimal),
      WINLOAD_API("KERNEL32.dll", SetProcessAffinityMask, stdcallFunction, minimal),
      WINLOAD_API("KERNEL32.dll", GetThreadContext, stdcallFunction, minimal),
      WINLOAD_API("KERNEL32.dll", SetThreadContext, stdcallFunction, minimal),
      WINLOAD_API("KERNEL32.dll", SuspendThread, stdcallFunction, minimal),
      WINLOAD_API("KERNEL32.dll", ResumeThread, stdcallFunction, minimal),
      WINLOAD_API("KERNEL32.dll", CreateThread, stdcallFunction, faithful),
      WINLOAD_API("KERNEL32.dll", ExitThread, stdcallFunction, faithful),
      WINLOAD_API("KERNEL32.dll", GetExitCodeThread, stdcallFunction, faithful),
      WINLOAD_API("KERNEL32.dll", Sleep, stdcallFunction, faithful),
      WINLOAD_API("KERNEL32.dll", GetSystemTimeAsFileTime, stdcallFunction, faithful),
      WINLOAD_API("KERNEL32.dll", GetTickCount64, stdcallFunction, faithful),
      WINLOAD_API("KERNEL32.dll", IsDebuggerPresent, stdcallFunction, faithful),
      WINLOAD_API("KERNEL32.dll", OutputDebugStringA, stdcallFunction, faithful),
  };
  return entries;
}

}  // namespace winload
