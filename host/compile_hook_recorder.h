// The compile hook of builds that cannot patch the host (every build but the
// 32-bit x86 ones): it only counts the calls, so that the lifecycle can be
// checked to install and remove the hook at the right moments.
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
