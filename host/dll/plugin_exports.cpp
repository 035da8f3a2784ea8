/*
 * Hands the host a factory through an export and keeps the service record and module handle in the
 * shared pluginState().
 */
#include "host/dll/plugin_exports.h"

#include <cstring>
#include <new>

#include "host/plugin/memory_reserve.h"
#include "host/plugin/plugin_state.h"
#include "host/plugin/translator_component.h"

extern "C" {

void QUORVANE_CDECL _AVS_APE_SetExtInfo(void* /*unused*/, quorvane::HostExtInfo* info) {
  quorvane::pluginState().hostExtInfo = info;
}

int QUORVANE_CDECL _AVS_APE_RetrFunc(quorvane::ModuleHandle module, const char** nameOut,
                                     quorvane::ComponentFactory* factoryOut) {
  quorvane::pluginState().moduleHandle = module;
  // Either out pointer may be null and is then skipped; the result is still 1.
  if (nameOut != nullptr) *nameOut = quorvane::effectListName;
  if (factoryOut != nullptr) *factoryOut = &quorvane::createComponent;
  return 1;
}

}  // extern "C"

namespace quorvane {

HostEffectBase* QUORVANE_CDECL createComponent(char* nameBuffer) {
  if (nameBuffer != nullptr) {
    // No length comes with the buffer, so it must have room for sizeof effectDescription bytes.
    std::memcpy(nameBuffer, effectDescription, sizeof effectDescription);
    return nullptr;
  }
  // Reached only when an instance is wanted, and before its allocation.
  memory_reserve::setAside();
  // The constructor catches everything itself; only the memory can fail.
  return new (std::nothrow) TranslatorComponent();
}

}  // namespace quorvane
