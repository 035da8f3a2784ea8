// Puts the translator into the host's compile path and takes it out again.
//
// installCompileHook patches the host's compile entry (found through
// state.hostExtInfo) so that every compile call passes through
// translateForCompile, and records it in state.hookTarget; removeCompileHook
// restores the entry. The component lifecycle calls both.
//
// Threads: install and remove are called by the host's instance lifecycle,
// one at a time and never at once with each other. Compile calls may run on
// any thread, several at once, while the hook is installed: each keeps what
// it needs in its own stack frame. The host destroys its last instance, and
// so removes the hook, only when no compile call is in progress.
//
// Which implementation a program gets is chosen in the build: the plug-in
// and the 32-bit x86 tests link the patching hook, the other tests a
// recorder that only counts the calls.
#pragma once

#include "host/plugin/plugin_state.h"

namespace quorvane {

// What an install or a remove did. Anything but the first three leaves the
// host's code as it was.
enum class HookOutcome {
  Installed,         // the patch was written at the compile entry
  AlreadyInstalled,  // the entry held our patch already; nothing was written
  Removed,           // the host's own bytes were written back
  NotInstalled,      // remove: no patch of ours was recorded
  NoHostRecord,      // install: no record of services, or no compile entry in it
  NotReadable,       // the entry's memory cannot be read, so it cannot be checked
  ForeignBytes,      // the entry holds neither the host's bytes nor our patch
  NotWritable,       // the entry's memory could not be made writable
};

HookOutcome installCompileHook(PluginState& state);
HookOutcome removeCompileHook(PluginState& state);

}  // namespace quorvane
