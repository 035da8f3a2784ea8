/*
 * Takes the compile hook out first, then detaches the open pages before their list is emptied, and
 * frees the memory reserve last.
 */
#include "host/plugin/library_unload.h"

#include "host/plugin/compile_hook.h"
#include "host/plugin/memory_reserve.h"
#include "host/plugin/platform.h"

namespace quorvane {

void releaseAtUnload(PluginState& state) {
  removeCompileHook(state);
  for (WindowHandle page : state.openPages) platform::releaseDialog(page);
  state.openPages.clear();
  state.logDirectoryBox = nullptr;
  state.globalCodeBox = nullptr;
  memory_reserve::release();
}

}  // namespace quorvane
