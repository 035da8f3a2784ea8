// kernel32's kernel objects: events, semaphores, waits on them, and handles
// to the process and its thread. The loader runs one thread, so a wait that
// nothing has signalled can only time out; an wait::infinite one would never
// return, and ends the process with that reason instead.
#include <time.h>

#include <vector>

#include "winload/loader/process_identity.h"
#include "winload/observed/faults.h"
#include "winload/win32/kernel_objects.h"
#include "winload/win32/last_error.h"
#include "winload/win32/win32_modules.h"

namespace winload::kernel32 {

namespace {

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
  if (std::shared_ptr<KernelObject> existing = namedObject(made->name)) {
    if (existing->kind != kind) return failWith<HANDLE>(error::invalidHandle, nullptr);
    HANDLE handle = insertHandle(existing, inheritable(attributes));
    return failWith(error::alreadyExists, handle);
  }
  HANDLE handle = insertHandle(std::move(made), inheritable(attributes));
  setLastError(error::success);
  return handle;
}

// Takes the object's signal if it has one (an auto-reset event resets, a
// semaphore counts down).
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
    default: return false;  // the process and its thread end only with the process
  }
}

bool isSignalled(const KernelObject& object) {
  return object.kind == KernelObject::Kind::event       ? object.signalled
         : object.kind == KernelObject::Kind::semaphore ? object.count > 0
                                                        : false;
}

std::shared_ptr<KernelObject> waitableObjectOf(HANDLE handle) {
  if (refersToThisThread(handle) && objectOf(handle) == nullptr) {
    auto thread = std::make_shared<KernelObject>();
    thread->kind = KernelObject::Kind::thread;
    thread->id = currentThreadId();
    return thread;
  }
  if (refersToThisProcess(handle) && objectOf(handle) == nullptr) {
    auto process = std::make_shared<KernelObject>();
    process->kind = KernelObject::Kind::process;
    process->id = currentProcessId();
    return process;
  }
  return objectOf(handle);
}

void sleepMilliseconds(DWORD milliseconds) {
  timespec duration{static_cast<time_t>(milliseconds / 1000),
                    static_cast<long>(milliseconds % 1000) * 1000000};
  while (nanosleep(&duration, &duration) != 0) {
  }
}

DWORD waitFor(DWORD count, HANDLE const* handles, BOOL waitAll, DWORD milliseconds) {
  if (count == 0 || count > wait::maximumObjects || handles == nullptr) {
    return failWith(error::invalidParameter, wait::failed);
  }
  std::vector<std::shared_ptr<KernelObject>> objects;
  for (DWORD i = 0; i < count; ++i) {
    std::shared_ptr<KernelObject> object = waitableObjectOf(handles[i]);
    if (object == nullptr) return failWith(error::invalidHandle, wait::failed);
    objects.push_back(std::move(object));
  }
  if (waitAll != 0) {
    bool all = true;
    for (const auto& object : objects) all = all && isSignalled(*object);
    if (all) {
      for (const auto& object : objects) takeSignal(*object);
      return wait::object0;
    }
  } else {
    for (DWORD i = 0; i < count; ++i) {
      if (takeSignal(*objects[i])) return wait::object0 + i;
    }
  }
  if (milliseconds == wait::infinite) {
    fatal("a wait without a time-out on objects no other thread can signal would never return");
  }
  sleepMilliseconds(milliseconds);
  return wait::timeout;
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

BOOL WINAPI SetEvent(HANDLE handle) {
  const std::shared_ptr<KernelObject> event = objectOf(handle);
  if (event == nullptr || event->kind != KernelObject::Kind::event)
    return failWith(error::invalidHandle, FALSE_);
  event->signalled = true;
  return TRUE_;
}

BOOL WINAPI ResetEvent(HANDLE handle) {
  const std::shared_ptr<KernelObject> event = objectOf(handle);
  if (event == nullptr || event->kind != KernelObject::Kind::event)
    return failWith(error::invalidHandle, FALSE_);
  event->signalled = false;
  return TRUE_;
}

BOOL WINAPI ReleaseSemaphore(HANDLE handle, LONG releaseCount, LONG* previousCount) {
  const std::shared_ptr<KernelObject> semaphore = objectOf(handle);
  if (semaphore == nullptr || semaphore->kind != KernelObject::Kind::semaphore) {
    return failWith(error::invalidHandle, FALSE_);
  }
  if (releaseCount <= 0) return failWith(error::invalidParameter, FALSE_);
  if (releaseCount > semaphore->maximum - semaphore->count)
    return failWith(error::tooManyPosts, FALSE_);
  if (previousCount != nullptr) *previousCount = semaphore->count;
  semaphore->count += releaseCount;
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
      WINLOAD_API("KERNEL32.dll", CreateEventA, stdcallFunction, minimal),
      WINLOAD_API("KERNEL32.dll", CreateSemaphoreA, stdcallFunction, minimal),
      WINLOAD_API("KERNEL32.dll", SetEvent, stdcallFunction, minimal),
      WINLOAD_API("KERNEL32.dll", ResetEvent, stdcallFunction, minimal),
      WINLOAD_API("KERNEL32.dll", ReleaseSemaphore, stdcallFunction, minimal),
      WINLOAD_API("KERNEL32.dll", WaitForSingleObject, stdcallFunction, minimal),
      WINLOAD_API("KERNEL32.dll", WaitForMultipleObjects, stdcallFunction, minimal),
      WINLOAD_API("KERNEL32.dll", CloseHandle, stdcallFunction, minimal),
      WINLOAD_API("KERNEL32.dll", DuplicateHandle, stdcallFunction, minimal),
      WINLOAD_API("KERNEL32.dll", GetHandleInformation, stdcallFunction, minimal),
      WINLOAD_API("KERNEL32.dll", OpenProcess, stdcallFunction, minimal),
  };
  return entries;
}

}  // namespace winload
