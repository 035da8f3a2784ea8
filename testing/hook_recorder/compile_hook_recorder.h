// A compile hook for tests without host code to patch: it only counts the
// calls, so that the lifecycle can be checked to install and remove the hook
// at the right moments. Programs that link it get no patching hook.
#pragma once

namespace quorvane::compile_hook_recorder {

struct Calls {
  int installs = 0;
  int removes = 0;
};

// The calls since the last reset.
Calls& calls();
// True between an install and the next remove.
bool installed();
void reset();

}  // namespace quorvane::compile_hook_recorder
