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
#include "host/plugin/shared_settings.h"

namespace quorvane {

// Nothing the host calls may let an exception out: each step that can throw
// catches and leaves its setting as it was, so the bookkeeping of the
// lifecycle (count, role, hook) is always done.

TranslatorComponent::TranslatorComponent() {
  try {
    libraryDirectory.set(directoryOf(platform::moduleFileName(moduleHandle)));
  } catch (...) {
  }
  if (activeRoleFree) takeActiveRoleAndSetUp();
  ++instanceCount;
}

void TranslatorComponent::takeActiveRoleAndSetUp() {
  activeRoleFree = false;
  translationEnabled = 0;
  loggingEnabled = 0;
  translateFirstLevel = 0;
  readCommentCodes = 1;
  try {
    globalCodeMap.setEntry(GlobalCodeMap::keyOf(this), std::string());
  } catch (...) {
  }
  active_ = 1;
  try {
    logDirectory.set(readLogDirectoryFromIni());
  } catch (...) {
  }
  installCompileHook();
}

TranslatorComponent::~TranslatorComponent() {
  memory_reserve::setAside();
  --instanceCount;
  if (active_ != 0) {
    activeRoleFree = true;
    try {
      writeLogDirectoryToIni();
    } catch (...) {
    }
  }
  if (instanceCount == 0) {
    try {
      globalCodeMap.setEntry(GlobalCodeMap::keyOf(this), std::string());
    } catch (...) {
    }
    removeCompileHook();
    try {
      clearComponentNumbers();
    } catch (...) {
    }
  }
}

void TranslatorComponent::destroy(std::uint32_t flags) {
  if ((flags & freeMemoryFlag) != 0) {
    delete this;
  } else {
    this->~TranslatorComponent();
  }
}

std::int32_t TranslatorComponent::runEffect(std::uint32_t, std::uint32_t, std::uint32_t,
                                            std::uint32_t, std::uint32_t, std::uint32_t) {
  if (activeRoleFree && active_ == 0) {
    activeRoleFree = false;
    active_ = 1;
  }
  return 0;
}

WindowHandle TranslatorComponent::createConfigPage(ModuleHandle module, WindowHandle parentWindow) {
  configInstance = this;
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
    loadSettingsInto(GlobalCodeMap::keyOf(this), data, length);
  } catch (...) {
  }
}

std::int32_t TranslatorComponent::saveSettings(unsigned char* data) {
  memory_reserve::setAside();
  try {
    return saveSettingsOf(GlobalCodeMap::keyOf(this), data);
  } catch (...) {
    return 0;
  }
}

}  // namespace quorvane
