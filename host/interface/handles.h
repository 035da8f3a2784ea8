// The operating system's handles as the plug-in passes them around: opaque
// pointers, 32 bits wide in the plug-in itself.
#pragma once

namespace quorvane {

using ModuleHandle = void*;
using WindowHandle = void*;

}  // namespace quorvane
