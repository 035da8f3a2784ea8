#include "host/plugin/config_page.h"

#include <algorithm>
#include <optional>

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

// The diagnostics box shows the stored lines, newest first, one per line.
void showDiagnostics(const PluginState& state) {
  if (state.diagnosticsBox == nullptr) return;
  std::string text;
  for (const std::string& line : state.diagnostics.lines()) {
    if (!text.empty()) text.append("\r\n");
    text.append(line);
  }
  platform::setWindowText(state.diagnosticsBox, text);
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
  state.diagnosticsBox = platform::dialogItem(dialog, page::diagnosticsBox);
  showDiagnostics(state);
  // From now on the compiles tell this page when they add lines.
  state.diagnosticsPage = dialog;
}

// Gives a box a new width, and a new height unless none is given. Left and
// top stay; a page too small for the box leaves it no height rather than a
// negative one.
void resizeBox(WindowHandle box, std::int32_t width, std::optional<std::int32_t> height) {
  if (box == nullptr) return;
  platform::WindowRect rect;
  if (!platform::normalPosition(box, rect)) return;
  rect.right = rect.left + width;
  if (height) rect.bottom = rect.top + std::max<std::int32_t>(*height, 0);
  platform::placeWindow(box, rect, platform::hasVisibleStyle(box));
}

// The diagnostics area under the global code: its label, the clear button
// and the box. It keeps its height, follows the global code's width, and
// its bottom edge goes where the global code's alone would (h - 145 below
// the global code's top); the global code gives up the area's height.
// Returns the area's height: from the global code's bottom edge to the
// box's, as the page lays them out; 0 without a diagnostics box.
std::int32_t diagnosticsAreaHeight(const PluginState& state,
                                   const platform::WindowRect& globalCode) {
  platform::WindowRect box;
  if (state.diagnosticsBox == nullptr || !platform::normalPosition(state.diagnosticsBox, box)) {
    return 0;
  }
  return box.bottom - globalCode.bottom;
}

// Moves a control down by `by` pixels (up when negative) and, when `right`
// is not negative, keeps its width with its right edge there.
void shift(WindowHandle control, std::int32_t by, std::int32_t right = -1) {
  platform::WindowRect rect;
  if (control == nullptr || !platform::normalPosition(control, rect)) return;
  rect.top += by;
  rect.bottom += by;
  if (right >= 0) {
    rect.left = right - (rect.right - rect.left);
    rect.right = right;
  }
  platform::placeWindow(control, rect, platform::hasVisibleStyle(control));
}

void placeDiagnosticsArea(const PluginState& state, WindowHandle dialog, std::int32_t width,
                          std::int32_t bottom) {
  platform::WindowRect box;
  if (!platform::normalPosition(state.diagnosticsBox, box)) return;
  const std::int32_t down = bottom - box.bottom;
  const std::int32_t right = box.left + (width - 9);
  shift(platform::dialogItem(dialog, page::diagnosticsLabel), down);
  shift(platform::dialogItem(dialog, page::clearDiagnosticsButton), down, right);
  box.top += down;
  box.bottom = bottom;
  box.right = right;
  platform::placeWindow(state.diagnosticsBox, box, platform::hasVisibleStyle(state.diagnosticsBox));
}

void resize(const PluginState& state, WindowHandle dialog, std::intptr_t packedSize) {
  const auto width = static_cast<std::int32_t>(packedSize & 0xFFFF);
  const auto height = static_cast<std::int32_t>((packedSize >> 16) & 0xFFFF);
  resizeBox(state.logDirectoryBox, width - 143, std::nullopt);
  platform::WindowRect globalCode;
  if (state.globalCodeBox == nullptr ||
      !platform::normalPosition(state.globalCodeBox, globalCode)) {
    return;
  }
  const std::int32_t sharedHeight = height - 145;
  const std::int32_t area = diagnosticsAreaHeight(state, globalCode);
  resizeBox(state.globalCodeBox, width - 9, sharedHeight - area);
  if (area > 0) placeDiagnosticsArea(state, dialog, width, globalCode.top + sharedHeight);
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
  } else if (itemId == page::clearDiagnosticsButton) {
    if (notification == platform::buttonClicked) {
      state.diagnostics.clear();
      showDiagnostics(state);
    }
  } else if (itemId != page::diagnosticsBox) {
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
      case platform::message::size: resize(state, dialog, lParam); break;
      case platform::message::command: command(state, dialog, wParam); break;
      case page::diagnosticsChanged:
        if (dialog == state.diagnosticsPage.load()) showDiagnostics(state);
        break;
      case platform::message::destroy:
        state.logDirectoryBox = nullptr;
        state.globalCodeBox = nullptr;
        std::erase(state.openPages, dialog);
        state.diagnosticsBox = nullptr;
        // Only the page the compiles tell lets go of that role.
        if (dialog == state.diagnosticsPage.load()) state.diagnosticsPage = nullptr;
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
