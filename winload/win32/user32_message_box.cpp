// user32's MessageBoxA: modal, as on Windows. The box is a window with its
// text and buttons; while it is open its owner is disabled and its message
// loop lets the host and the page run, which the test plays through the
// user's handler (ui.h), until a button is pressed. The call returns that
// button's id.
#include <vector>

#include "winload/observed/faults.h"
#include "winload/observed/records.h"
#include "winload/win32/last_error.h"
#include "winload/win32/ui.h"
#include "winload/win32/win32_modules.h"
#include "winload/win32/window_manager.h"

namespace winload::user32 {

namespace {

// The buttons of each MB_ button set, as their ID* values, first first.
std::vector<int> buttonsOf(UINT type) {
  switch (type & messageBox::buttonSetMask) {
    case 0: return {1};          // MB_OK: IDOK
    case 1: return {1, 2};       // MB_OKCANCEL: IDOK, IDCANCEL
    case 2: return {3, 4, 5};    // MB_ABORTRETRYIGNORE: IDABORT, IDRETRY, IDIGNORE
    case 3: return {6, 7, 2};    // MB_YESNOCANCEL: IDYES, IDNO, IDCANCEL
    case 4: return {6, 7};       // MB_YESNO
    case 5: return {4, 2};       // MB_RETRYCANCEL
    case 6: return {2, 10, 11};  // MB_CANCELTRYCONTINUE: IDCANCEL, IDTRYAGAIN, IDCONTINUE
    default: return {};
  }
}

std::uint32_t makeBox(std::uint32_t owner, const std::string& text, const std::string& caption,
                      const std::vector<int>& buttons) {
  Window box;
  box.parent = owner;
  box.className = "#32770";
  box.text = caption;
  box.style = style::popup | style::visible;
  box.dialog = true;
  const std::uint32_t handle = createWindow(std::move(box));
  Window message;
  message.parent = handle;
  message.className = "Static";
  message.text = text;
  message.style = style::child | style::visible;
  message.id = messageBox::textId;
  createWindow(std::move(message));
  for (const int id : buttons) {
    Window button;
    button.parent = handle;
    button.className = "Button";
    button.style = style::child | style::visible | style::tabStop;
    button.id = id;
    createWindow(std::move(button));
  }
  return handle;
}

void setDisabled(std::uint32_t window, bool disabled) {
  Window* owner = findWindow(window);
  if (owner == nullptr) return;
  if (disabled) {
    owner->style |= style::disabled;
  } else {
    owner->style &= ~style::disabled;
  }
}

}  // namespace

int WINAPI MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) {
  const std::uint32_t ownerHandle = addressOf(owner);
  if (owner != nullptr && findWindow(ownerHandle) == nullptr) {
    return failWith(error::invalidWindowHandle, 0);
  }
  const std::vector<int> buttons = buttonsOf(type);
  if (buttons.empty()) return failWith(error::invalidParameter, 0);
  const std::string shownText = text == nullptr ? "" : text;
  const std::string shownCaption = caption == nullptr ? "Error" : caption;
  recordMessageBox({ownerHandle, shownText, shownCaption, type});
  const std::uint32_t box = makeBox(ownerHandle, shownText, shownCaption, buttons);
  const bool ownerWasEnabled =
      owner != nullptr && (findWindow(ownerHandle)->style & style::disabled) == 0;
  if (ownerWasEnabled) setDisabled(ownerHandle, true);
  const int answer = ui::answerMessageBox(box, buttons.front());
  if (ownerWasEnabled) setDisabled(ownerHandle, false);
  forgetWindow(box);
  if (std::find(buttons.begin(), buttons.end(), answer) == buttons.end()) {
    recordFault("the user pressed button " + std::to_string(answer) +
                ", which the message box does not have");
  }
  return answer;
}

}  // namespace winload::user32

namespace winload {

std::span<ApiEntry> user32MessageBoxApis() {
  using namespace user32;
  static ApiEntry entries[] = {
      WINLOAD_API("USER32.dll", MessageBoxA, stdcallFunction, faithful),
  };
  return entries;
}

}  // namespace winload
