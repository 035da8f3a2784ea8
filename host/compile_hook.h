// Puts the translator into the host's compile path and takes it out again.
//
// installCompileHook patches the host's compile entry (found through
// hostExtInfo) so that every compile call passes through translateForCompile;
// removeCompileHook restores the entry. Installing while installed is
// harmless. The component lifecycle calls both.
#pragma once

namespace quorvane {

void installCompileHook();
void removeCompileHook();

}  // namespace quorvane
