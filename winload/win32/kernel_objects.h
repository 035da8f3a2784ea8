// The process's handle table: events, semaphores, and handles to this
// process and to the loader's one thread. Handles are multiples of 4 as on
// Windows; the pseudo-handles of GetCurrentProcess and GetCurrentThread are
// not in the table but accepted wherever a process or thread handle is.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "winload/win32/win32_constants.h"

namespace winload {

struct KernelObject {
  enum class Kind { event, semaphore, process, thread, file } kind;
  std::string name;  // named events and semaphores are found again by name
  bool manualReset = false;
  bool signalled = false;  // events
  LONG count = 0;          // semaphores
  LONG maximum = 0;
  std::uint32_t id = 0;  // process or thread id
  int descriptor = -1;   // files: the host's open file, closed with the object
  ~KernelObject();
};

HANDLE insertHandle(std::shared_ptr<KernelObject> object, bool inheritable);
// The object a handle refers to; null for an unknown handle.
std::shared_ptr<KernelObject> objectOf(HANDLE handle);
bool closeHandle(HANDLE handle);
bool handleIsInheritable(HANDLE handle);
std::shared_ptr<KernelObject> namedObject(const std::string& name);

// Whether the handle stands for this process (its pseudo-handle or a real
// handle to it), or for the loader's thread.
bool refersToThisProcess(HANDLE handle);
bool refersToThisThread(HANDLE handle);

}  // namespace winload
