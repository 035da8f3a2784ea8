// Stands in for the compile hook where there is no host code to patch.
#include "host/compile_hook.h"
#include "host/compile_hook_recorder.h"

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

void installCompileHook() {
  ++compile_hook_recorder::calls().installs;
  compile_hook_recorder::isInstalled = true;
}

void removeCompileHook() {
  ++compile_hook_recorder::calls().removes;
  compile_hook_recorder::isInstalled = false;
}

}  // namespace quorvane
