#include "host/plugin/config_page.h"

#include <algorithm>

#include "host/plugin/config_page_ids.h"
#include "host/plugin/memory_reserve.h"
#include "host/plugin/platform.h"
#include "host/plugin/plugin_state.h"
#include "version/version.h"

namespace quorvane {

namespace {

GlobalCodeMap::Key configKey(const PluginState& state) {
  return GlobalCodeMap::keyOf(state.configInstance);
}

void initialise(PluginState& state, WindowHandle dialog) {
  if (std::find(state.openPages.begin(), state.openPages.end(), dialog) == state.openPages.end())
    state.openPages.push_back(dialog);
  state.logDirectoryBox = platform::dialogItem(dialog, page::logDirectoryBox);
  if (state.logDirectoryBox != nullptr) {
    platform::setWindowText(state.logDirectoryBox, state.logDirectory.get());
  }
  state.globalCodeBox = platform::dialogItem(dialog, page::globalCodeBox);
  const std::string globalCode = state.globalCode.entry(configKey(state));
  if (state.globalCodeBox != nullptr) platform::setWindowText(state.globalCodeBox, globalCode);
  platform::checkDialogButton(dialog, page::loggingBox, state.loggingEnabled.load() != 0);
  platform::checkDialogButton(dialog, page::translationBox, state.translationEnabled.load() != 0);
  platform::checkDialogButton(dialog, page::firstLevelBox, state.translateFirstLevel.load() != 0);
  platform::checkDialogButton(dialog, page::commentCodesBox, state.readCommentCodes.load() != 0);
}

// Gives a box a new width, and a new height unless `height` is negative and
// so leaves it as it is. Left and top stay.
void resizeBox(WindowHandle box, std::int32_t width, std::int32_t height) {
  if (box == nullptr) return;
  platform::WindowRect rect;
  if (!platform::normalPosition(box, rect)) return;
  rect.right = rect.left + width;
  if (height >= 0) rect.bottom = rect.top + height;
  platform::placeWindow(box, rect, platform::hasVisibleStyle(box));
}

void resize(const PluginState& state, std::intptr_t packedSize) {
  const auto width = static_cast<std::int32_t>(packedSize & 0xFFFF);
  const auto height = static_cast<std::int32_t>((packedSize >> 16) & 0xFFFF);
  constexpr std::int32_t keepHeight = -1;
  resizeBox(state.logDirectoryBox, width - 143, keepHeight);
  resizeBox(state.globalCodeBox, width - 9, height - 145);
}

void editChanged(PluginState& state, WindowHandle dialog, int itemId) {
  std::string text = platform::windowText(platform::dialogItem(dialog, itemId));
  if (itemId == page::logDirectoryBox) {
    state.logDirectory.set(std::move(text));
  } else if (itemId == page::globalCodeBox) {
    state.globalCode.setEntry(configKey(state), std::move(text));
  }
}

void checkBoxCommand(PluginState& state, WindowHandle dialog, int itemId) {
  const std::int32_t ticked = platform::isDialogButtonChecked(dialog, itemId) ? 1 : 0;
  switch (itemId) {
    case page::loggingBox: state.loggingEnabled = ticked; break;
    case page::translationBox: state.translationEnabled = ticked; break;
    case page::firstLevelBox: state.translateFirstLevel = static_cast<std::uint8_t>(ticked); break;
    case page::commentCodesBox: state.readCommentCodes = ticked; break;
    default: break;
  }
}

void command(PluginState& state, WindowHandle dialog, std::uintptr_t wParam) {
  const int itemId = static_cast<int>(wParam & 0xFFFF);
  const auto notification = static_cast<std::uint32_t>((wParam >> 16) & 0xFFFF);
  if (notification == platform::editChanged &&
      (itemId == page::logDirectoryBox || itemId == page::globalCodeBox)) {
    editChanged(state, dialog, itemId);
  } else {
    checkBoxCommand(state, dialog, itemId);
  }
}

}  // namespace

std::intptr_t configPageProcedure(WindowHandle dialog, std::uint32_t message, std::uintptr_t wParam,
                                  std::intptr_t lParam) {
  memory_reserve::setAside();
  PluginState& state = pluginState();
  try {
    switch (message) {
      case platform::message::initDialog: initialise(state, dialog); break;
      case platform::message::size: resize(state, lParam); break;
      case platform::message::command: command(state, dialog, wParam); break;
      case platform::message::destroy:
        state.logDirectoryBox = nullptr;
        state.globalCodeBox = nullptr;
        std::erase(state.openPages, dialog);
        break;
      default: break;
    }
  } catch (...) {
    // A setting that could not be stored keeps its old value.
  }
  return 0;
}

WindowHandle openConfigPage(bool active, ModuleHandle module, WindowHandle parent) {
  const int resource = active ? page::activeResource : page::passiveResource;
  WindowHandle dialog = platform::createDialog(module, resource, parent, configPageProcedure);
  if (dialog != nullptr) platform::setDialogItemText(dialog, page::versionLabel, versionText);
  return dialog;
}

}  // namespace quorvane
