// The functions the host finds in the library by name, and the factory it
// learns from them. All are cdecl: the caller removes the arguments.
#pragma once

#include "host/interface/host_interface.h"

extern "C" {

// Keeps the host's record of services; the first argument is not read.
void QUORVANE_CDECL _AVS_APE_SetExtInfo(void* unused, quorvane::HostExtInfo* info);

// Keeps the library's module handle and hands the host the effect's name and
// the factory. Returns 1.
int QUORVANE_CDECL _AVS_APE_RetrFunc(quorvane::ModuleHandle module, const char** nameOut,
                                     quorvane::ComponentFactory* factoryOut);

}  // extern "C"

namespace quorvane {

// With a buffer: copies the effect's description with its zero byte into it
// and makes nothing. Without: a new instance, or null when there is no memory
// for one.
HostEffectBase* QUORVANE_CDECL createComponent(char* nameBuffer);

}  // namespace quorvane
