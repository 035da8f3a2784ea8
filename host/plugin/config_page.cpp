#include "host/plugin/config_page.h"

#include "host/plugin/config_page_ids.h"
#include "host/plugin/memory_reserve.h"
#include "host/plugin/platform.h"
#include "host/plugin/plugin_state.h"
#include "host/plugin/shared_settings.h"
#include "version/version.h"

namespace quorvane {

namespace {

// The two edit boxes of the page that was initialised last; null on a page
// without them and once that page is gone.
WindowHandle rememberedLogDirectoryBox = nullptr;
WindowHandle rememberedGlobalCodeBox = nullptr;

GlobalCodeMap::Key configKey() { return GlobalCodeMap::keyOf(configInstance); }

void initialise(WindowHandle dialog) {
  rememberedLogDirectoryBox = platform::dialogItem(dialog, page::logDirectoryBox);
  if (rememberedLogDirectoryBox != nullptr) {
    platform::setWindowText(rememberedLogDirectoryBox, logDirectory.get());
  }
  rememberedGlobalCodeBox = platform::dialogItem(dialog, page::globalCodeBox);
  const std::string globalCode = globalCodeMap.entry(configKey());
  if (rememberedGlobalCodeBox != nullptr) {
    platform::setWindowText(rememberedGlobalCodeBox, globalCode);
  }
  platform::checkDialogButton(dialog, page::loggingBox, loggingEnabled.load() != 0);
  platform::checkDialogButton(dialog, page::translationBox, translationEnabled.load() != 0);
  platform::checkDialogButton(dialog, page::firstLevelBox, translateFirstLevel.load() != 0);
  platform::checkDialogButton(dialog, page::commentCodesBox, readCommentCodes.load() != 0);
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

void resize(std::intptr_t packedSize) {
  const auto width = static_cast<std::int32_t>(packedSize & 0xFFFF);
  const auto height = static_cast<std::int32_t>((packedSize >> 16) & 0xFFFF);
  constexpr std::int32_t keepHeight = -1;
  resizeBox(rememberedLogDirectoryBox, width - 143, keepHeight);
  resizeBox(rememberedGlobalCodeBox, width - 9, height - 145);
}

void editChanged(WindowHandle dialog, int itemId) {
  if (itemId == page::logDirectoryBox) {
    logDirectory.set(platform::windowText(platform::dialogItem(dialog, itemId)));
  } else if (itemId == page::globalCodeBox) {
    globalCodeMap.setEntry(configKey(), platform::windowText(platform::dialogItem(dialog, itemId)));
  }
}

void checkBoxCommand(WindowHandle dialog, int itemId) {
  const std::int32_t ticked = platform::isDialogButtonChecked(dialog, itemId) ? 1 : 0;
  switch (itemId) {
    case page::loggingBox: loggingEnabled = ticked; break;
    case page::translationBox: translationEnabled = ticked; break;
    case page::firstLevelBox: translateFirstLevel = static_cast<std::uint8_t>(ticked); break;
    case page::commentCodesBox: readCommentCodes = ticked; break;
    default: break;
  }
}

void command(WindowHandle dialog, std::uintptr_t wParam) {
  const int itemId = static_cast<int>(wParam & 0xFFFF);
  const auto notification = static_cast<std::uint32_t>((wParam >> 16) & 0xFFFF);
  if (notification == platform::editChanged &&
      (itemId == page::logDirectoryBox || itemId == page::globalCodeBox)) {
    editChanged(dialog, itemId);
  } else {
    checkBoxCommand(dialog, itemId);
  }
}

}  // namespace

std::intptr_t configPageProcedure(WindowHandle dialog, std::uint32_t message, std::uintptr_t wParam,
                                  std::intptr_t lParam) {
  memory_reserve::setAside();
  try {
    switch (message) {
      case platform::message::initDialog: initialise(dialog); break;
      case platform::message::size: resize(lParam); break;
      case platform::message::command: command(dialog, wParam); break;
      case platform::message::destroy:
        rememberedLogDirectoryBox = nullptr;
        rememberedGlobalCodeBox = nullptr;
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
