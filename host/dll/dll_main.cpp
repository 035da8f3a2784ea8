// The DLL's entry point. Only the unload matters: the library gives back what
// the host left behind (host/plugin/library_unload.h), and what the C++
// runtime would keep (runtime_leftovers.h).
#include <windows.h>

#include "host/plugin/library_unload.h"
#include "host/plugin/plugin_state.h"
#include "runtime_leftovers.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE /*module*/, DWORD reason, LPVOID /*reserved*/) {
  if (reason == DLL_PROCESS_DETACH) {
    quorvane::releaseAtUnload(quorvane::pluginState());
    quorvane::releaseRuntimeLeftovers();
  }
  return TRUE;
}
