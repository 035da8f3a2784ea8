// The plug-in's process-wide lifecycle state, one set for the library.
//
// The host creates, destroys and configures instances one at a time, so these
// are plain values; they live as long as the library.
#pragma once

#include <cstdint>

#include "host/interface/host_interface.h"

namespace quorvane {

class TranslatorComponent;

// The host's record of services, set by _AVS_APE_SetExtInfo. The compile hook
// takes the host's compile entry from it.
inline HostExtInfo* hostExtInfo = nullptr;
// The library's own module, set by _AVS_APE_RetrFunc.
inline ModuleHandle moduleHandle = nullptr;
// Number of instances alive.
inline std::int32_t instanceCount = 0;
// True while no instance holds the active role.
inline bool activeRoleFree = true;
// The instance whose settings page was created last; every page acts for it.
inline TranslatorComponent* configInstance = nullptr;

}  // namespace quorvane
