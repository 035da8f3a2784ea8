// A crash inside Windows code would otherwise end the test process with a
// bare "segmentation fault". The loader reports where it happened, as an
// offset into the loaded module, before the process ends.
#pragma once

namespace winload {

void installCrashReport();

}  // namespace winload
