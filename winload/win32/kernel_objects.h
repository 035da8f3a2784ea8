// The process's handle table: events, semaphores, files, and handles to
// this process and to its threads. Handles are multiples of 4 as on
// Windows; the pseudo-handles of GetCurrentProcess and GetCurrentThread are
// not in the table but accepted wherever a process or thread handle is.
//
// One lock guards the table and every object's state (objectLock()); a
// change that may end a wait is announced on objectChanged(), which every
// waiting thread watches.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "winload/win32/file_sharing.h"
#include "winload/win32/win32_constants.h"

namespace winload {

struct KernelObject {
  enum class Kind { event, semaphore, process, thread, file } kind;
  std::string name;  // named events and semaphores are found again by name
  bool manualReset = false;
  bool signalled = false;  // events; threads once they have ended
  LONG count = 0;          // semaphores
  LONG maximum = 0;
  std::uint32_t id = 0;                 // process or thread id
  DWORD exitCode = threadStillActive;   // threads
  bool suspended = false;               // threads started suspended, until resumed
  int descriptor = -1;                  // files: the host's open file, closed with the object
  bool console = false;                 // files: the console, CON
  bool linkToDirectory = false;         // files: a link opened as itself that leads to a directory
  bool asynchronous = false;            // files: NtCreateFile's, without FILE_SYNCHRONOUS_IO_*
  DWORD access = 0;                     // files: the access granted
  std::unique_ptr<SharedOpen> sharing;  // files: their place in the sharing table
  ~KernelObject();
};

std::recursive_mutex& objectLock();
std::condition_variable_any& objectChanged();

HANDLE insertHandle(std::shared_ptr<KernelObject> object, bool inheritable);
// A file object for the host's open `descriptor` (closed with the object),
// with the access granted and its place in the sharing table; not yet in
// the table.
std::shared_ptr<KernelObject> fileObject(int descriptor, DWORD access,
                                         std::unique_ptr<SharedOpen> sharing);
// The object a handle refers to; null for an unknown handle.
std::shared_ptr<KernelObject> objectOf(HANDLE handle);
bool closeHandle(HANDLE handle);
bool handleIsInheritable(HANDLE handle);
std::shared_ptr<KernelObject> namedObject(const std::string& name);
std::size_t openHandleCount();

// Whether the handle stands for this process (its pseudo-handle or a real
// handle to it), or for the calling thread.
bool refersToThisProcess(HANDLE handle);
bool refersToThisThread(HANDLE handle);

}  // namespace winload
