/*
 * Ties each effect instance's life to the one plug-in state of the process. Construction counts
 * the instance and, while the active role is free, resets the switches and installs the compile
 * hook; destruction gives the role back and, when the count reaches zero, removes the hook. In
 * between, runEffect can hand a free role to a waiting instance. Loading and saving work on the
 * shared state too, with the instance's address as the key to its own global code.
 */
#include "host/plugin/translator_component.h"

#include <new>

#include "host/plugin/code_logger.h"
#include "host/plugin/compile_hook.h"
#include "host/plugin/config_page.h"
#include "host/plugin/ini_file.h"
#include "host/plugin/memory_reserve.h"
#include "host/plugin/persisted_settings.h"
#include "host/plugin/platform.h"
#include "host/plugin/plugin_state.h"

namespace quorvane {

// Nothing the host calls may let an exception out: each step that can throw
// catches and leaves its setting as it was, so the bookkeeping of the
// lifecycle (count, role, hook) is always done.

TranslatorComponent::TranslatorComponent() {
  PluginState& state = pluginState();
  try {
    state.libraryDirectory.set(directoryOf(platform::moduleFileName(state.moduleHandle)));
  } catch (...) {
  }
  if (state.activeRoleFree) takeActiveRoleAndSetUp(state);
  ++state.instanceCount;
}

void TranslatorComponent::takeActiveRoleAndSetUp(PluginState& state) {
  state.activeRoleFree = false;
  // The switches are shared, so a new instance that takes a free role while older ones remain
  // resets them for those as well.
  state.translationEnabled = 0;
  state.loggingEnabled = 0;
  state.translateFirstLevel = 0;
  state.readCommentCodes = 1;
  try {
    state.globalCode.setEntry(GlobalCodeMap::keyOf(this), std::string());
  } catch (...) {
  }
  active_ = 1;
  try {
    state.logDirectory.set(readLogDirectoryFromIni(state));
  } catch (...) {
  }
  // Done last, so that the defaults and the log directory are in place before this call can bring
  // in compile calls. The outcome is dropped: the instance keeps the role even when the hook is
  // refused.
  installCompileHook(state);
}

TranslatorComponent::~TranslatorComponent() {
  memory_reserve::setAside();
  PluginState& state = pluginState();
  // Lowered before the test below: with two instances the first to go leaves 1 and the hook stays,
  // the second leaves 0 and the hook goes.
  --state.instanceCount;
  if (active_ != 0) {
    state.activeRoleFree = true;
    try {
      writeLogDirectoryToIni(state);
    } catch (...) {
    }
  }
  if (state.instanceCount == 0) {
    try {
      state.globalCode.setEntry(GlobalCodeMap::keyOf(this), std::string());
    } catch (...) {
    }
    removeCompileHook(state);
    state.logNumbering.clearComponents();
  }
}

// With the flag, the destructor runs and the class's operator delete returns the memory to
// malloc's heap. Without it only the destructor runs, and the storage stays with the caller, as
// placement new needs.
void TranslatorComponent::destroy(std::uint32_t flags) {
  if ((flags & freeMemoryFlag) != 0) {
    delete this;
  } else {
    this->~TranslatorComponent();
  }
}

std::int32_t TranslatorComponent::runEffect(std::uint32_t, std::uint32_t, std::uint32_t,
                                            std::uint32_t, std::uint32_t, std::uint32_t) {
  PluginState& state = pluginState();
  if (state.activeRoleFree && active_ == 0) {
    state.activeRoleFree = false;
    active_ = 1;
  }
  return 0;
}

WindowHandle TranslatorComponent::createConfigPage(ModuleHandle module, WindowHandle parentWindow) {
  pluginState().configInstance = this;
  memory_reserve::setAside();
  try {
    return openConfigPage(active_ != 0, module, parentWindow);
  } catch (...) {
    return nullptr;
  }
}

const char* TranslatorComponent::getDescription() { return effectDescription; }

void TranslatorComponent::loadSettings(unsigned char* data, std::int32_t length) {
  memory_reserve::setAside();
  try {
    loadSettingsInto(pluginState(), GlobalCodeMap::keyOf(this), data, length);
  } catch (...) {
  }
}

std::int32_t TranslatorComponent::saveSettings(unsigned char* data) {
  memory_reserve::setAside();
  try {
    return saveSettingsOf(pluginState(), GlobalCodeMap::keyOf(this), data);
  } catch (...) {
    return 0;
  }
}

}  // namespace quorvane
