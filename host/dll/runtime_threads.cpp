// The C++ runtime's thread layer (gthreads) for the DLL, in place of
// libgcc's win32 one.
//
// libgcc's version makes every mutex of the runtime a Win32 semaphore, and
// the runtime never destroys some of them (the one that guards the
// initialisation of function-local statics among them): once per process
// in an executable, more handles at every load in a DLL. These mutexes are
// held for a few instructions (a static's first initialisation, an
// exception's allocation), so a spin lock that yields the processor does:
// it needs no kernel object at all. Once-calls and thread keys behave as
// libgcc's do.
//
// The linker takes these definitions before libgcc's archive, and with all
// fifteen of them here it never pulls libgcc's gthr-win32.o in; the layouts
// are gthr-win32.h's (gcc 12, i686).
#include <windows.h>

#include <cstdint>

extern "C" {

struct GthreadOnce {
  int done;
  long started;  // -1 until the first caller claims the call
};
struct GthreadMutex {
  long counter;     // -1 free, 0 held
  void* semaphore;  // unused: never a kernel object
};
struct GthreadRecursiveMutex {
  long counter;  // -1 free, 0 held
  long depth;
  unsigned long owner;  // the holding thread's id
  void* semaphore;      // unused
};
using GthreadKey = unsigned long;

// mingw's runtime runs these destructors at the end of each thread.
int __mingwthr_key_dtor(DWORD key, void (*dtor)(void*));

namespace {

bool take(long& counter) {
  long free = -1;
  return __atomic_compare_exchange_n(&counter, &free, 0, false, __ATOMIC_ACQUIRE, __ATOMIC_RELAXED);
}

void waitToTake(long& counter) {
  while (!take(counter)) Sleep(0);
}

void give(long& counter) { __atomic_store_n(&counter, -1, __ATOMIC_RELEASE); }

}  // namespace

int __gthr_win32_once(GthreadOnce* once, void (*function)()) {
  if (once == nullptr || function == nullptr) return ERROR_INVALID_PARAMETER;
  if (__atomic_load_n(&once->done, __ATOMIC_ACQUIRE) != 0) return 0;
  if (__atomic_add_fetch(&once->started, 1, __ATOMIC_ACQ_REL) == 0) {
    function();
    __atomic_store_n(&once->done, 1, __ATOMIC_RELEASE);
  } else {
    while (__atomic_load_n(&once->done, __ATOMIC_ACQUIRE) == 0) Sleep(0);
  }
  return 0;
}

int __gthr_win32_key_create(GthreadKey* key, void (*dtor)(void*)) {
  const DWORD index = TlsAlloc();
  if (index == TLS_OUT_OF_INDEXES) return static_cast<int>(GetLastError());
  *key = index;
  if (dtor != nullptr) __mingwthr_key_dtor(index, dtor);
  return 0;
}

int __gthr_win32_key_delete(GthreadKey key) {
  return TlsFree(key) != 0 ? 0 : static_cast<int>(GetLastError());
}

void* __gthr_win32_getspecific(GthreadKey key) {
  const DWORD error = GetLastError();
  void* value = TlsGetValue(key);
  SetLastError(error);
  return value;
}

int __gthr_win32_setspecific(GthreadKey key, const void* value) {
  return TlsSetValue(key, const_cast<void*>(value)) != 0 ? 0 : static_cast<int>(GetLastError());
}

void __gthr_win32_mutex_init_function(GthreadMutex* mutex) {
  mutex->counter = -1;
  mutex->semaphore = nullptr;
}

void __gthr_win32_mutex_destroy(GthreadMutex* /*mutex*/) {}

int __gthr_win32_mutex_lock(GthreadMutex* mutex) {
  waitToTake(mutex->counter);
  return 0;
}

int __gthr_win32_mutex_trylock(GthreadMutex* mutex) { return take(mutex->counter) ? 0 : 1; }

int __gthr_win32_mutex_unlock(GthreadMutex* mutex) {
  give(mutex->counter);
  return 0;
}

void __gthr_win32_recursive_mutex_init_function(GthreadRecursiveMutex* mutex) {
  mutex->counter = -1;
  mutex->depth = 0;
  mutex->owner = 0;
  mutex->semaphore = nullptr;
}

int __gthr_win32_recursive_mutex_lock(GthreadRecursiveMutex* mutex) {
  const DWORD me = GetCurrentThreadId();
  if (__atomic_load_n(&mutex->owner, __ATOMIC_RELAXED) == me) {
    ++mutex->depth;
    return 0;
  }
  waitToTake(mutex->counter);
  __atomic_store_n(&mutex->owner, me, __ATOMIC_RELAXED);
  mutex->depth = 1;
  return 0;
}

int __gthr_win32_recursive_mutex_trylock(GthreadRecursiveMutex* mutex) {
  const DWORD me = GetCurrentThreadId();
  if (__atomic_load_n(&mutex->owner, __ATOMIC_RELAXED) == me) {
    ++mutex->depth;
    return 0;
  }
  if (!take(mutex->counter)) return 1;
  __atomic_store_n(&mutex->owner, me, __ATOMIC_RELAXED);
  mutex->depth = 1;
  return 0;
}

int __gthr_win32_recursive_mutex_unlock(GthreadRecursiveMutex* mutex) {
  if (--mutex->depth == 0) {
    __atomic_store_n(&mutex->owner, 0UL, __ATOMIC_RELAXED);
    give(mutex->counter);
  }
  return 0;
}

int __gthr_win32_recursive_mutex_destroy(GthreadRecursiveMutex* /*mutex*/) { return 0; }

}  // extern "C"
