// What the library gives back when the host unloads it, whatever the host
// left behind. The DLL's entry point calls it at DLL_PROCESS_DETACH, before
// the library's static objects are destroyed.
#pragma once

#include "host/plugin/plugin_state.h"

namespace quorvane {

// - The compile entry, when it still holds our patch (an instance was left
//   alive): the host's bytes go back, so the host's next compile does not
//   run into the unmapped trampoline. When it holds something else, another
//   patch over ours, it is not ours to restore; if that code still leads
//   into our trampoline, the host's next compile crashes, and nothing the
//   library can do at unload prevents it.
// - Every settings page still open is left to the system's default
//   processing, so that the host's later destruction of the page calls
//   nothing of the unloaded library.
// - The memory reserve.
void releaseAtUnload(PluginState& state);

}  // namespace quorvane
