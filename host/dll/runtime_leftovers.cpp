// What the C++ runtime would leave behind at every unload of the DLL, given
// back (runtime_leftovers.h).
//
// libgcc's code is built with the Win32 calls of its thread layer inline,
// so two of its objects are made by the DLL's own imports and never given
// back: its unwinder guards the registry of exception frames with a mutex
// that is a semaphore, and emulated TLS (which exceptions use) takes a TLS
// index. Once per process in an executable; in a DLL, once per load. The
// link wraps those imports (--wrap of __imp__CreateSemaphoreW@16,
// __imp__TlsAlloc@0, __imp__TlsFree@4), so that every semaphore and TLS
// index the DLL's code makes is noted here, and closed or freed at unload,
// when no code of the DLL runs any more: the mutex is free then, and a free
// mutex of that kind locks and unlocks through its counter alone, never its
// semaphore. The runtime's other mutexes make no semaphore at all
// (runtime_threads.cpp), and its emergency pool for exceptions is freed
// with libstdc++'s own call.
#include "runtime_leftovers.h"

#include <windows.h>

namespace __gnu_cxx {
void __freeres() noexcept;
}  // namespace __gnu_cxx

namespace {

using CreateSemaphoreFunction = HANDLE(WINAPI*)(SECURITY_ATTRIBUTES*, LONG, LONG, const WCHAR*);
using TlsAllocFunction = DWORD(WINAPI*)();
using TlsFreeFunction = BOOL(WINAPI*)(DWORD);

// Far more than the runtime makes; one beyond is made and not noted.
constexpr int noteCapacity = 16;

// A small table that any thread may add to; taken apart only at unload.
template <typename T>
class Notes {
 public:
  void add(T value) {
    lock();
    if (count_ < noteCapacity) values_[count_++] = value;
    unlock();
  }
  void remove(T value) {
    lock();
    for (int i = 0; i < count_; ++i) {
      if (values_[i] == value) values_[i--] = values_[--count_];
    }
    unlock();
  }
  template <typename Release>
  void releaseAll(Release release) {
    lock();
    for (int i = 0; i < count_; ++i) release(values_[i]);
    count_ = 0;
    unlock();
  }

 private:
  void lock() {
    while (__atomic_exchange_n(&held_, 1, __ATOMIC_ACQUIRE) != 0) Sleep(0);
  }
  void unlock() { __atomic_store_n(&held_, 0, __ATOMIC_RELEASE); }

  T values_[noteCapacity] = {};
  int count_ = 0;
  int held_ = 0;
};

Notes<HANDLE> semaphores;
Notes<DWORD> tlsIndexes;

HANDLE WINAPI noteSemaphore(SECURITY_ATTRIBUTES* attributes, LONG initial, LONG maximum,
                            const WCHAR* name);
DWORD WINAPI noteTlsIndex();
BOOL WINAPI forgetTlsIndex(DWORD index);

}  // namespace

// The wrapped imports, reached by their callers, and the real ones, by
// their names in the link.
extern "C" {
extern CreateSemaphoreFunction wrappedCreateSemaphore asm("___wrap__imp__CreateSemaphoreW@16");
extern TlsAllocFunction wrappedTlsAlloc asm("___wrap__imp__TlsAlloc@0");
extern TlsFreeFunction wrappedTlsFree asm("___wrap__imp__TlsFree@4");
extern CreateSemaphoreFunction realCreateSemaphore asm("___real__imp__CreateSemaphoreW@16");
extern TlsAllocFunction realTlsAlloc asm("___real__imp__TlsAlloc@0");
extern TlsFreeFunction realTlsFree asm("___real__imp__TlsFree@4");
}
CreateSemaphoreFunction wrappedCreateSemaphore = &noteSemaphore;
TlsAllocFunction wrappedTlsAlloc = &noteTlsIndex;
TlsFreeFunction wrappedTlsFree = &forgetTlsIndex;

namespace {

HANDLE WINAPI noteSemaphore(SECURITY_ATTRIBUTES* attributes, LONG initial, LONG maximum,
                            const WCHAR* name) {
  HANDLE semaphore = realCreateSemaphore(attributes, initial, maximum, name);
  if (semaphore != nullptr) semaphores.add(semaphore);
  return semaphore;
}

DWORD WINAPI noteTlsIndex() {
  const DWORD index = realTlsAlloc();
  if (index != TLS_OUT_OF_INDEXES) tlsIndexes.add(index);
  return index;
}

BOOL WINAPI forgetTlsIndex(DWORD index) {
  tlsIndexes.remove(index);
  return realTlsFree(index);
}

}  // namespace

namespace quorvane {

void releaseRuntimeLeftovers() {
  semaphores.releaseAll([](HANDLE semaphore) { CloseHandle(semaphore); });
  tlsIndexes.releaseAll([](DWORD index) { realTlsFree(index); });
  __gnu_cxx::__freeres();
}

}  // namespace quorvane
