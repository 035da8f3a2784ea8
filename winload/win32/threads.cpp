/*
 * Runs stdcall routines on detached pthreads, each tied to a KernelObject that other threads can
 * wait on. startThread passes a heap-allocated Start to run, which publishes its id, waits while
 * suspended, attaches, makes the call and then detaches. exitCurrentThread jumps back into run
 * through a thread-local jmp_buf, so returning and exiting share one cleanup path. Once threads
 * share an object, its id, suspended and signalled fields change under objectLock and are
 * announced through objectChanged.
 */
#include "winload/win32/threads.h"

#include <pthread.h>

#include <atomic>
#include <csetjmp>
#include <new>
#include <string>

#include "winload/loader/machine_call.h"
#include "winload/loader/process_identity.h"
#include "winload/loader/thread_block.h"
#include "winload/loader/windows_threads.h"
#include "winload/observed/faults.h"
#include "winload/win32/last_error.h"

namespace winload {

namespace {

constexpr std::uint32_t defaultStackSize = 1 << 20;  // Windows' default reserve
constexpr std::uint32_t smallestStackSize = 64 << 10;

// Falls at the end of run, before ownObject's destructor signals the object, so a count of zero
// can come slightly ahead of the last signal.
std::atomic<std::size_t> running{0};

struct Start {
  std::uint32_t routine = 0;
  std::uint32_t parameter = 0;
  std::shared_ptr<KernelObject> object;
};

// The calling thread's object while it lives; signalled at its end. A user
// constructor, so that the destructor is registered at the first use.
struct OwnObject {
  OwnObject() {}  // NOLINT: not "= default"
  std::shared_ptr<KernelObject> object;
  ~OwnObject() {
    if (object == nullptr) return;
    const std::lock_guard<std::recursive_mutex> guard(objectLock());
    object->signalled = true;
    objectChanged().notify_all();
  }
};

thread_local OwnObject ownObject;
// Where ExitThread leaves to, in a thread the loader started.
thread_local std::jmp_buf* exitPoint = nullptr;
// Carries the full DWORD across the longjmp, whose own value only tells setjmp that a jump
// happened.
thread_local DWORD exitCode = 0;

void* run(void* raw) {
  // Takes over the Start from startThread. A longjmp lands in this same frame, so it is freed on
  // both paths.
  const std::unique_ptr<Start> start(static_cast<Start*>(raw));
  ownObject.object = start->object;
  {
    std::unique_lock<std::recursive_mutex> lock(objectLock());
    // The id must be published before the wait for resumption: startThread blocks until it is
    // nonzero, and its caller has no handle to resume with until then.
    start->object->id = currentThreadId();
    objectChanged().notify_all();
    objectChanged().wait(lock, [&] { return !start->object->suspended; });
  }
  attachCurrentThread();
  // Marks the depth before the call, because after a longjmp the calls nested above it never
  // return by themselves.
  const std::uint32_t depth = machineCallDepth();
  std::jmp_buf exit;
  exitPoint = &exit;
  // A non-volatile local changed after setjmp would have an indeterminate value after longjmp.
  volatile DWORD code = 0;
  // Not a temporary: ExitThread leaves this frame without destroying one.
  static const std::string what = "a thread's start routine";
  if (setjmp(exit) == 0) {
    code = callStdcall(what, start->routine, {start->parameter});
  } else {
    abandonMachineCalls(depth);
    code = exitCode;
  }
  // Cleared before detaching, so that a later exit on this thread reaches fatal instead of jumping
  // back and repeating the cleanup.
  exitPoint = nullptr;
  detachCurrentThread();
  releaseCurrentThreadBlock();
  {
    const std::lock_guard<std::recursive_mutex> guard(objectLock());
    // Stored before ownObject signals, so a waiter that sees the signal finds the code in place.
    start->object->exitCode = code;
  }
  --running;
  return nullptr;  // the object is signalled as the thread ends (OwnObject)
}

}  // namespace

HANDLE startThread(std::uint32_t routine, std::uint32_t parameter, std::uint32_t stackSize,
                   bool suspended, DWORD* id) {
  auto object = std::make_shared<KernelObject>();
  object->kind = KernelObject::Kind::thread;
  object->suspended = suspended;
  auto* start = new (std::nothrow) Start{routine, parameter, object};
  if (start == nullptr) return failWith<HANDLE>(error::notEnoughMemory, nullptr);
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  const std::uint32_t size = stackSize == 0 ? defaultStackSize : stackSize;
  // A request of 0 becomes 1 MiB and one of 4096 is raised to 64 KiB; larger ones pass unchanged.
  pthread_attr_setstacksize(&attributes, std::max(size, smallestStackSize));
  // The handle stands before the thread runs, so that nothing it does can
  // come before it.
  HANDLE handle = insertHandle(object, false);
  // Counted before creation, since a short thread could otherwise decrement first and wrap the
  // unsigned count below zero.
  ++running;
  pthread_t thread;
  const int failure = pthread_create(&thread, &attributes, run, start);
  pthread_attr_destroy(&attributes);
  if (failure != 0) {
    --running;
    // run never started, so the Start still belongs to this function.
    delete start;
    closeHandle(handle);
    return failWith<HANDLE>(error::notEnoughMemory, nullptr);
  }
  std::unique_lock<std::recursive_mutex> lock(objectLock());
  objectChanged().wait(lock, [&] { return object->id != 0; });
  if (id != nullptr) *id = object->id;
  return handle;
}

DWORD resumeThread(const std::shared_ptr<KernelObject>& thread) {
  const std::lock_guard<std::recursive_mutex> guard(objectLock());
  if (thread->kind != KernelObject::Kind::thread) return suspendFailed;
  // Suspension is a flag, not a count: a second resume finds it cleared and returns 0.
  if (!thread->suspended) return 0;
  thread->suspended = false;
  objectChanged().notify_all();
  return 1;
}

void exitCurrentThread(DWORD code) {
  if (exitPoint == nullptr) {
    fatal("ExitThread on thread " + std::to_string(currentThreadId()) +
          ", which the loader did not start, would end a thread of the host's");
  }
  exitCode = code;
  std::longjmp(*exitPoint, 1);
}

// In a thread begun by run this is the object behind startThread's handle. Elsewhere one is built
// without the lock, as no other thread can see it yet.
std::shared_ptr<KernelObject> currentThreadObject() {
  if (ownObject.object == nullptr) {
    auto object = std::make_shared<KernelObject>();
    object->kind = KernelObject::Kind::thread;
    object->id = currentThreadId();
    ownObject.object = std::move(object);
  }
  return ownObject.object;
}

std::size_t runningThreadCount() { return running; }

}  // namespace winload
