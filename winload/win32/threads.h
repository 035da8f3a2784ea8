// Threads the loader starts for Windows code (CreateThread,
// _beginthreadex), and the kernel objects that stand for threads. A thread
// object is signalled, with the thread's exit code, when the thread has
// ended: after the DLLs heard DLL_THREAD_DETACH.
#pragma once

#include <cstdint>
#include <memory>

#include "winload/win32/kernel_objects.h"

namespace winload {

// Starts a thread that runs the stdcall routine `start(parameter)` as a
// Windows thread, held until ResumeThread when `suspended`. A new handle to
// its object and its id, or null with the last error set.
HANDLE startThread(std::uint32_t start, std::uint32_t parameter, std::uint32_t stackSize,
                   bool suspended, DWORD* id);

// Lets a thread started suspended run; its previous suspend count (1), 0 for
// a thread that runs, or suspendFailed for no thread of ours.
DWORD resumeThread(const std::shared_ptr<KernelObject>& thread);

// Ends the calling thread with `code` (ExitThread, _endthreadex): only a
// thread the loader started can end so; any other ends the process with the
// reason.
[[noreturn]] void exitCurrentThread(DWORD code);

// The object of the calling thread, made on first ask; it is signalled when
// the thread ends.
std::shared_ptr<KernelObject> currentThreadObject();

// Threads started here that have not ended.
std::size_t runningThreadCount();

}  // namespace winload
