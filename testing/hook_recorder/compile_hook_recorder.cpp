/*
 * Implements installing and removing the compile hook on two counters and a flag, without touching
 * the plug-in state passed in. These are process-wide, so a test that counts from zero has to call
 * reset() first.
 */
#include "testing/hook_recorder/compile_hook_recorder.h"

#include "host/plugin/compile_hook.h"

namespace quorvane {

namespace compile_hook_recorder {

namespace {
Calls recorded;
bool isInstalled = false;
}  // namespace

Calls& calls() { return recorded; }
bool installed() { return isInstalled; }
void reset() {
  recorded = Calls{};
  isInstalled = false;
}

}  // namespace compile_hook_recorder

HookOutcome installCompileHook(PluginState&) {
  ++compile_hook_recorder::calls().installs;
  // Read before the flag changes, because the outcome tells the state the call found: a second
  // install is counted too, but returns AlreadyInstalled.
  const bool was = compile_hook_recorder::installed();
  compile_hook_recorder::isInstalled = true;
  return was ? HookOutcome::AlreadyInstalled : HookOutcome::Installed;
}

HookOutcome removeCompileHook(PluginState&) {
  ++compile_hook_recorder::calls().removes;
  const bool was = compile_hook_recorder::installed();
  compile_hook_recorder::isInstalled = false;
  return was ? HookOutcome::Removed : HookOutcome::NotInstalled;
}

}  // namespace quorvane
