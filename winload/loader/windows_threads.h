// Windows threads. Any thread of the process that runs Windows code becomes
// one at its first call in (callWindowsCode): it gets its thread block and
// its block of each loaded DLL's static TLS, and, unless it is the process's
// first thread, every loaded DLL hears DLL_THREAD_ATTACH (its TLS callbacks,
// then its entry point, in load order). When the thread ends, the DLLs hear
// DLL_THREAD_DETACH (in the reverse order) and all of it is freed. Loading,
// unloading, attaching and detaching all happen under the loader lock, as
// on Windows, so a DLL's entry point never runs twice at once.
#pragma once

#include <mutex>

namespace winload {

std::recursive_mutex& loaderLock();

// Makes the calling thread a Windows thread, if it is not one yet.
void attachCurrentThread();

// The end of the calling thread as a Windows thread: the DLLs hear it go and
// its blocks are freed. A thread the loader did not start does this when it
// ends; the process's first thread never does (its end is the process's).
void detachCurrentThread();

}  // namespace winload
