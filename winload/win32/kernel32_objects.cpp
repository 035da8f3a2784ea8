// kernel32's kernel objects: events, semaphores, waits on them, and handles
// to the process and its threads. A wait blocks until an object it waits for
// is signalled, by any thread, or until its time-out. Two waits can never
// end and end the process with the reason instead: one on the waiting
// thread itself, and one without a time-out on the process. A wait without a
// time-out that lasts longer than a test may is taken for a deadlock.
#include <chrono>
#include <vector>

#include "winload/loader/process_identity.h"
#include "winload/observed/faults.h"
#include "winload/win32/kernel_objects.h"
#include "winload/win32/last_error.h"
#include "winload/win32/threads.h"
#include "winload/win32/wide_text.h"
#include "winload/win32/win32_modules.h"

namespace winload::kernel32 {

namespace {

using Clock = std::chrono::steady_clock;

// How long a wait without a time-out may block before the loader calls it a
// deadlock.
constexpr auto deadlockAfter = std::chrono::seconds(60);

struct SecurityAttributes {
  DWORD length;
  void* descriptor;
  BOOL inheritHandle;
};

bool inheritable(const SecurityAttributes* attributes) {
  return attributes != nullptr && attributes->inheritHandle != 0;
}

// A named object that exists already is opened again, with
// ERROR_ALREADY_EXISTS; a new one leaves the last error 0.
HANDLE createNamed(std::shared_ptr<KernelObject> made, const SecurityAttributes* attributes,
                   KernelObject::Kind kind) {
  const std::lock_guard<std::recursive_mutex> guard(objectLock());
  if (std::shared_ptr<KernelObject> existing = namedObject(made->name)) {
    if (existing->kind != kind) return failWith<HANDLE>(error::invalidHandle, nullptr);
    HANDLE handle = insertHandle(existing, inheritable(attributes));
    return failWith(error::alreadyExists, handle);
  }
  HANDLE handle = insertHandle(std::move(made), inheritable(attributes));
  setLastError(error::success);
  return handle;
}

// Under objectLock(). Takes the object's signal if it has one (an auto-reset
// event resets, a semaphore counts down; an ended thread stays signalled).
bool takeSignal(KernelObject& object) {
  switch (object.kind) {
    case KernelObject::Kind::event:
      if (!object.signalled) return false;
      if (!object.manualReset) object.signalled = false;
      return true;
    case KernelObject::Kind::semaphore:
      if (object.count == 0) return false;
      --object.count;
      return true;
    case KernelObject::Kind::thread: return object.signalled;
    default: return false;  // the process ends only with the process
  }
}

bool isSignalled(const KernelObject& object) {
  switch (object.kind) {
    case KernelObject::Kind::event:
    case KernelObject::Kind::thread: return object.signalled;
    case KernelObject::Kind::semaphore: return object.count > 0;
    default: return false;
  }
}

std::shared_ptr<KernelObject> waitableObjectOf(HANDLE handle) {
  if (handle == currentThreadPseudoHandle) return currentThreadObject();
  if (handle == currentProcessPseudoHandle) {
    auto process = std::make_shared<KernelObject>();
    process->kind = KernelObject::Kind::process;
    process->id = currentProcessId();
    return process;
  }
  return objectOf(handle);
}

// Under objectLock(): the index of the object whose signal the wait takes,
// or -1 when it must go on waiting.
int trySatisfy(const std::vector<std::shared_ptr<KernelObject>>& objects, bool waitAll) {
  if (waitAll) {
    for (const auto& object : objects) {
      if (!isSignalled(*object)) return -1;
    }
    for (const auto& object : objects) takeSignal(*object);
    return 0;
  }
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (takeSignal(*objects[i])) return static_cast<int>(i);
  }
  return -1;
}

bool neverSignalled(const KernelObject& object) {
  return object.kind == KernelObject::Kind::process ||
         (object.kind == KernelObject::Kind::thread && object.id == currentThreadId());
}

DWORD waitFor(DWORD count, HANDLE const* handles, BOOL waitAll, DWORD milliseconds) {
  if (count == 0 || count > wait::maximumObjects || handles == nullptr) {
    return failWith(error::invalidParameter, wait::failed);
  }
  std::vector<std::shared_ptr<KernelObject>> objects;
  // Waiting for all: hopeless when one can never be signalled; for any: when
  // none can.
  bool hopeless = waitAll == 0;
  for (DWORD i = 0; i < count; ++i) {
    std::shared_ptr<KernelObject> object = waitableObjectOf(handles[i]);
    if (object == nullptr) return failWith(error::invalidHandle, wait::failed);
    if (waitAll != 0) {
      hopeless = hopeless || neverSignalled(*object);
    } else {
      hopeless = hopeless && neverSignalled(*object);
    }
    objects.push_back(std::move(object));
  }
  const auto start = Clock::now();
  std::unique_lock<std::recursive_mutex> lock(objectLock());
  if (const int taken = trySatisfy(objects, waitAll != 0); taken >= 0)
    return wait::object0 + static_cast<DWORD>(taken);
  if (milliseconds == wait::infinite && hopeless) {
    fatal("a wait without a time-out on its own thread or on the process would never return");
  }
  const auto deadline = milliseconds == wait::infinite
                            ? start + deadlockAfter
                            : start + std::chrono::milliseconds(milliseconds);
  while (true) {
    if (objectChanged().wait_until(lock, deadline) == std::cv_status::timeout) {
      if (const int taken = trySatisfy(objects, waitAll != 0); taken >= 0)
        return wait::object0 + static_cast<DWORD>(taken);
      if (milliseconds != wait::infinite) return wait::timeout;
      fatal("a wait without a time-out did not end in " + std::to_string(deadlockAfter.count()) +
            " s: a deadlock");
    }
    if (const int taken = trySatisfy(objects, waitAll != 0); taken >= 0)
      return wait::object0 + static_cast<DWORD>(taken);
  }
}

// Under objectLock(): the event or semaphore a handle names, or null.
std::shared_ptr<KernelObject> objectOfKind(HANDLE handle, KernelObject::Kind kind) {
  std::shared_ptr<KernelObject> object = objectOf(handle);
  return object != nullptr && object->kind == kind ? object : nullptr;
}

}  // namespace

HANDLE WINAPI CreateEventA(const SecurityAttributes* attributes, BOOL manualReset,
                           BOOL initialState, const char* name) {
  auto event = std::make_shared<KernelObject>();
  event->kind = KernelObject::Kind::event;
  event->manualReset = manualReset != 0;
  event->signalled = initialState != 0;
  event->name = name == nullptr ? "" : name;
  return createNamed(std::move(event), attributes, KernelObject::Kind::event);
}

HANDLE WINAPI CreateSemaphoreA(const SecurityAttributes* attributes, LONG initialCount,
                               LONG maximumCount, const char* name) {
  if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
    return failWith<HANDLE>(error::invalidParameter, nullptr);
  }
  auto semaphore = std::make_shared<KernelObject>();
  semaphore->kind = KernelObject::Kind::semaphore;
  semaphore->count = initialCount;
  semaphore->maximum = maximumCount;
  semaphore->name = name == nullptr ? "" : name;
  return createNamed(std::move(semaphore), attributes, KernelObject::Kind::semaphore);
}

HANDLE WINAPI CreateSemaphoreW(const SecurityAttributes* attributes, LONG initialCount,
                               LONG maximumCount, const WCHAR* name) {
  return CreateSemaphoreA(attributes, initialCount, maximumCount,
                          name == nullptr ? nullptr : narrowed(name).c_str());
}

BOOL WINAPI SetEvent(HANDLE handle) {
  const std::lock_guard<std::recursive_mutex> guard(objectLock());
  const std::shared_ptr<KernelObject> event = objectOfKind(handle, KernelObject::Kind::event);
  if (event == nullptr) return failWith(error::invalidHandle, FALSE_);
  event->signalled = true;
  objectChanged().notify_all();
  return TRUE_;
}

BOOL WINAPI ResetEvent(HANDLE handle) {
  const std::lock_guard<std::recursive_mutex> guard(objectLock());
  const std::shared_ptr<KernelObject> event = objectOfKind(handle, KernelObject::Kind::event);
  if (event == nullptr) return failWith(error::invalidHandle, FALSE_);
  event->signalled = false;
  return TRUE_;
}

BOOL WINAPI ReleaseSemaphore(HANDLE handle, LONG releaseCount, LONG* previousCount) {
  const std::lock_guard<std::recursive_mutex> guard(objectLock());
  const std::shared_ptr<KernelObject> semaphore =
      objectOfKind(handle, KernelObject::Kind::semaphore);
  if (semaphore == nullptr) return failWith(error::invalidHandle, FALSE_);
  if (releaseCount <= 0) return failWith(error::invalidParameter, FALSE_);
  if (releaseCount > semaphore->maximum - semaphore->count)
    return failWith(error::tooManyPosts, FALSE_);
  if (previousCount != nullptr) *previousCount = semaphore->count;
  semaphore->count += releaseCount;
  objectChanged().notify_all();
  return TRUE_;
}

DWORD WINAPI WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  return waitFor(1, &handle, FALSE_, milliseconds);
}

DWORD WINAPI WaitForMultipleObjects(DWORD count, HANDLE const* handles, BOOL waitAll,
                                    DWORD milliseconds) {
  return waitFor(count, handles, waitAll, milliseconds);
}

// Closing a pseudo-handle does nothing and succeeds.
BOOL WINAPI CloseHandle(HANDLE handle) {
  if (handle == currentProcessPseudoHandle || handle == currentThreadPseudoHandle) return TRUE_;
  return closeHandle(handle) ? TRUE_ : failWith(error::invalidHandle, FALSE_);
}

// Within this process only; the pseudo-handles become real handles.
BOOL WINAPI DuplicateHandle(HANDLE sourceProcess, HANDLE source, HANDLE targetProcess,
                            HANDLE* target, DWORD /*access*/, BOOL inheritHandle, DWORD options) {
  if (!refersToThisProcess(sourceProcess) || !refersToThisProcess(targetProcess)) {
    return failWith(error::invalidHandle, FALSE_);
  }
  std::shared_ptr<KernelObject> object = waitableObjectOf(source);
  if (object == nullptr) return failWith(error::invalidHandle, FALSE_);
  if (target != nullptr) *target = insertHandle(std::move(object), inheritHandle != 0);
  if ((options & duplicateCloseSource) != 0) closeHandle(source);
  return TRUE_;
}

BOOL WINAPI GetHandleInformation(HANDLE handle, DWORD* flags) {
  if (objectOf(handle) == nullptr) return failWith(error::invalidHandle, FALSE_);
  if (flags == nullptr) return failWith(error::noAccess, FALSE_);
  *flags = handleIsInheritable(handle) ? handleFlagInherit : 0;
  return TRUE_;
}

// Only this process exists here.
HANDLE WINAPI OpenProcess(DWORD /*access*/, BOOL inheritHandle, DWORD processId) {
  if (processId != currentProcessId()) return failWith<HANDLE>(error::invalidParameter, nullptr);
  auto process = std::make_shared<KernelObject>();
  process->kind = KernelObject::Kind::process;
  process->id = processId;
  return insertHandle(std::move(process), inheritHandle != 0);
}

}  // namespace winload::kernel32

namespace winload {

std::span<ApiEntry> kernel32ObjectApis() {
  using namespace kernel32;
  static ApiEntry entries[] = {
      WINLOAD_API("KERNEL32.dll", CreateEventA, stdcallFunction, faithful),
      WINLOAD_API("KERNEL32.dll", CreateSemaphoreA, stdcallFunction, faithful),
      WINLOAD_API("KERNEL32.dll", CreateSemaphoreW, stdcallFunction, faithful),
      WINLOAD_API("KERNEL32.dll", SetEvent, stdcallFunction, faithful),
      WINLOAD_API("KERNEL32.dll", ResetEvent, stdcallFunction, faithful),
      WINLOAD_API("KERNEL32.dll", ReleaseSemaphore, stdcallFunction, faithful),
      WINLOAD_API("KERNEL32.dll", WaitForSingleObject, stdcallFunction, faithful),
      WINLOAD_API("KERNEL32.dll", WaitForMultipleObjects, stdcallFunction, faithful),
      WINLOAD_API("KERNEL32.dll", CloseHandle, stdcallFunction, faithful),
      WINLOAD_API("KERNEL32.dll", DuplicateHandle, stdcallFunction, faithful),
      WINLOAD_API("KERNEL32.dll", GetHandleInformation, stdcallFunction, faithful),
      WINLOAD_API("KERNEL32.dll", OpenProcess, stdcallFunction, minimal),
  };
  return entries;
}

}  // namespace winload
