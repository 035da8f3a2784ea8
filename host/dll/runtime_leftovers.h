// What the C++ runtime keeps of every load of the DLL: the semaphores of
// libgcc's unwinder, libstdc++'s emergency pool for exceptions, and the
// thread key of emulated TLS.
#pragma once

namespace quorvane {

// Gives them back, at DLL_PROCESS_DETACH, once the DLL's code no longer
// runs on any thread.
void releaseRuntimeLeftovers();

}  // namespace quorvane
