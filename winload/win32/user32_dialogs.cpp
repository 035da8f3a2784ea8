// user32's dialog functions: a dialog made from the DLL's own RT_DIALOG
// resource, with its controls, and the calls the DLL makes on them.
#include <cstring>

#include "winload/loader/module_list.h"
#include "winload/loader/resource_lookup.h"
#include "winload/win32/dialog_template.h"
#include "winload/win32/last_error.h"
#include "winload/win32/win32_modules.h"
#include "winload/win32/window_manager.h"

namespace winload::user32 {

namespace {

// The dialog base units of 8-point "MS Sans Serif" at 96 dots per inch.
constexpr int baseUnitX = 6;
constexpr int baseUnitY = 13;

#pragma pack(push, 1)
struct WindowPlacement {
  UINT length;
  UINT flags;
  UINT showCmd;
  LONG minPosition[2];
  LONG maxPosition[2];
  PixelRect normalPosition;
};
#pragma pack(pop)
static_assert(sizeof(PixelRect) == 16);
static_assert(sizeof(WindowPlacement) == 44);

// MulDiv: the product divided, rounded half away from zero.
std::int32_t mulDiv(std::int32_t value, std::int32_t multiplier, std::int32_t divisor) {
  const std::int64_t product = static_cast<std::int64_t>(value) * multiplier;
  const std::int64_t half = divisor / 2;
  return static_cast<std::int32_t>(product >= 0 ? (product + half) / divisor
                                                : (product - half) / divisor);
}

PixelRect pixelsOf(const DialogUnitsRect& units) {
  const std::int32_t left = mulDiv(units.x, baseUnitX, 4);
  const std::int32_t top = mulDiv(units.y, baseUnitY, 8);
  return {left, top, left + mulDiv(units.cx, baseUnitX, 4), top + mulDiv(units.cy, baseUnitY, 8)};
}

Window* windowOrFail(HWND handle) {
  Window* window = findWindow(addressOf(handle));
  if (window == nullptr) setLastError(error::invalidWindowHandle);
  return window;
}

Window* itemOrFail(HWND dialog, int id) {
  if (windowOrFail(dialog) == nullptr) return nullptr;
  Window* item = findChild(addressOf(dialog), id);
  if (item == nullptr) setLastError(error::controlIdNotFound);
  return item;
}

bool isThreeState(const Window& window) {
  return isButtonOfType(window, button::threeState) ||
         isButtonOfType(window, button::autoThreeState);
}

std::uint32_t firstTabStop(const Window& dialog) {
  for (std::uint32_t child : dialog.children) {
    const Window* control = findWindow(child);
    if (control != nullptr && (control->style & style::tabStop) != 0 &&
        (control->style & (style::disabled | style::visible)) == style::visible) {
      return child;
    }
  }
  return 0;
}

#pragma pack(push, 1)
struct WindowPos {
  std::uint32_t window;
  std::uint32_t insertAfter;
  std::int32_t x, y, cx, cy;
  UINT flags;
};
#pragma pack(pop)
static_assert(sizeof(WindowPos) == 28);

// The handle of the font the template names; the loader draws nothing, so
// one stands for every font.
constexpr std::uint32_t templateFont = 0x0A0A0010;

std::uint32_t createDialogWindow(const DialogTemplate& dialog, std::uint32_t parent,
                                 std::uint32_t procedure) {
  Window window;
  window.parent = parent;
  window.className = "#32770";
  window.text = dialog.title;
  window.style = dialog.style & ~style::visible;  // shown once initialised
  window.exStyle = dialog.exStyle;
  window.rect = pixelsOf(dialog.position);
  window.dialog = true;
  window.dialogProcedure = procedure;
  return createWindow(std::move(window));
}

void createControls(const DialogTemplate& dialog, std::uint32_t handle) {
  for (const ControlTemplate& control : dialog.controls) {
    Window item;
    item.parent = handle;
    item.className = control.className;
    item.text = control.text;
    item.style = control.style;
    item.exStyle = control.exStyle;
    item.id = control.id;
    item.rect = pixelsOf(control.position);
    createWindow(std::move(item));
  }
}

// ShowWindow of a dialog made visible: WM_SHOWWINDOW, then the position
// changing and changed, neither moved nor sized.
void show(std::uint32_t handle) {
  Window* window = findWindow(handle);
  if (window == nullptr) return;
  window->style |= style::visible;
  const PixelRect rect = window->rect;
  sendToDialogProcedure(handle, message::showWindow, TRUE_, 0);
  WindowPos position{handle,
                     0,
                     rect.left,
                     rect.top,
                     rect.right - rect.left,
                     rect.bottom - rect.top,
                     windowPos::noSize | windowPos::noMove | windowPos::noZOrder |
                         windowPos::noActivate | windowPos::showWindow};
  sendToDialogProcedure(handle, message::windowPosChanging, 0, addressOf(&position));
  sendToDialogProcedure(handle, message::windowPosChanged, 0, addressOf(&position));
}

}  // namespace

// The dialog procedure hears, in this order: WM_SETFONT when the template
// names a font, before the controls are made; WM_INITDIALOG with the first
// control that takes the focus and the caller's parameter; when that answers
// TRUE the focus goes to that control, and an edit box says so
// (EN_SETFOCUS); then, for a template with WS_VISIBLE, the showing of the
// window. WM_SIZE and WM_MOVE come while Windows makes the window, before
// the procedure is set, so the procedure never hears them, nor WM_CREATE.
// The procedure may destroy the dialog at any of these; the call then
// returns null.
HWND WINAPI CreateDialogParamA(HMODULE instance, const char* templateName, HWND parent,
                               std::uint32_t dialogProcedure, LONG_PTR initParameter) {
  const LoadedModule* module = moduleByHandle(addressOf(instance));
  if (module == nullptr) return failWith<HWND>(error::resourceDataNotFound, nullptr);
  const FoundResource resource =
      findResource(*module->image, pe::resourceTypeDialog, addressOf(templateName));
  if (resource.missing == FoundResource::Missing::type)
    return failWith<HWND>(error::resourceTypeNotFound, nullptr);
  if (resource.missing == FoundResource::Missing::name)
    return failWith<HWND>(error::resourceNameNotFound, nullptr);
  const std::optional<DialogTemplate> dialog = parseDialogTemplate(resource.bytes);
  if (!dialog) return failWith<HWND>(error::resourceDataNotFound, nullptr);
  if (parent != nullptr && findWindow(addressOf(parent)) == nullptr) {
    return failWith<HWND>(error::invalidWindowHandle, nullptr);
  }
  if (parent == nullptr && (dialog->style & style::child) != 0) {
    return failWith<HWND>(error::tlwWithWsChild, nullptr);
  }
  const std::uint32_t handle = createDialogWindow(*dialog, addressOf(parent), dialogProcedure);
  if ((dialog->style & style::dialogSetFont) != 0) {
    sendToDialogProcedure(handle, message::setFont, templateFont, FALSE_);
    if (findWindow(handle) == nullptr) return nullptr;
  }
  createControls(*dialog, handle);
  const std::uint32_t focus = firstTabStop(*findWindow(handle));
  const std::uint32_t setFocus = sendToDialogProcedure(handle, message::initDialog, focus,
                                                       static_cast<std::uint32_t>(initParameter));
  if (findWindow(handle) == nullptr) return nullptr;
  if (setFocus != 0 && focus != 0) {
    const Window* control = findWindow(focus);
    if (control != nullptr && control->className == "Edit")
      notifyParent(*control, notification::editSetFocus);
    if (findWindow(handle) == nullptr) return nullptr;
  }
  if ((dialog->style & style::visible) != 0) show(handle);
  if (findWindow(handle) == nullptr) return nullptr;
  return pointerAt<void>(handle);
}

HWND WINAPI GetDlgItem(HWND dialog, int id) {
  Window* item = itemOrFail(dialog, id);
  return item == nullptr ? nullptr : pointerAt<void>(item->handle);
}

BOOL WINAPI SetWindowTextA(HWND handle, const char* text) {
  Window* window = windowOrFail(handle);
  if (window == nullptr) return FALSE_;
  setWindowText(*window, text == nullptr ? "" : text);
  return TRUE_;
}

BOOL WINAPI SetDlgItemTextA(HWND dialog, int id, const char* text) {
  Window* item = itemOrFail(dialog, id);
  if (item == nullptr) return FALSE_;
  setWindowText(*item, text == nullptr ? "" : text);
  return TRUE_;
}

int WINAPI GetWindowTextLengthA(HWND handle) {
  const Window* window = windowOrFail(handle);
  return window == nullptr ? 0 : static_cast<int>(window->text.size());
}

// At most size - 1 bytes and a zero; the number of bytes copied.
int WINAPI GetWindowTextA(HWND handle, char* buffer, int size) {
  const Window* window = windowOrFail(handle);
  if (window == nullptr || buffer == nullptr || size <= 0) return 0;
  const std::size_t copied = std::min(window->text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, window->text.data(), copied);
  buffer[copied] = '\0';
  return static_cast<int>(copied);
}

// BM_SETCHECK on the control: BST_INDETERMINATE only on three-state buttons
// (on others it checks the box).
BOOL WINAPI CheckDlgButton(HWND dialog, int id, UINT check) {
  Window* item = itemOrFail(dialog, id);
  if (item == nullptr) return FALSE_;
  if (item->className == "Button") {
    item->checkState = check == button::indeterminate && isThreeState(*item) ? 2
                       : check != 0                                          ? 1
                                                                             : 0;
  }
  return TRUE_;
}

UINT WINAPI IsDlgButtonChecked(HWND dialog, int id) {
  const Window* item = itemOrFail(dialog, id);
  if (item == nullptr || item->className != "Button") return 0;
  return static_cast<UINT>(item->checkState);
}

LONG WINAPI GetWindowLongA(HWND handle, int index) {
  const Window* window = windowOrFail(handle);
  if (window == nullptr) return 0;
  switch (index) {
    case windowLong::style: return static_cast<LONG>(window->style);
    case windowLong::exStyle: return static_cast<LONG>(window->exStyle);
    case windowLong::id: return window->id;
    case windowLong::parent: return static_cast<LONG>(window->parent);
    case windowLong::userData: return static_cast<LONG>(window->userData);
    case windowLong::dialogMessageResult:
      if (window->dialog) return static_cast<LONG>(window->messageResult);
      break;
    case windowLong::dialogProcedure:
      if (window->dialog) return static_cast<LONG>(window->dialogProcedure);
      break;
    default: break;
  }
  return failWith<LONG>(error::invalidIndex, 0);
}

// The previous value. A dialog procedure of 0 leaves the dialog to the
// default processing: nothing of a DLL is called for it any more.
LONG WINAPI SetWindowLongA(HWND handle, int index, LONG value) {
  Window* window = windowOrFail(handle);
  if (window == nullptr) return 0;
  const auto bits = static_cast<std::uint32_t>(value);
  std::uint32_t* field = nullptr;
  switch (index) {
    case windowLong::style: field = &window->style; break;
    case windowLong::exStyle: field = &window->exStyle; break;
    case windowLong::userData: field = &window->userData; break;
    case windowLong::id: {
      const LONG previous = window->id;
      window->id = value;
      return previous;
    }
    case windowLong::dialogMessageResult:
      if (window->dialog) field = &window->messageResult;
      break;
    case windowLong::dialogProcedure:
      if (window->dialog) field = &window->dialogProcedure;
      break;
    default: break;
  }
  if (field == nullptr) return failWith<LONG>(error::invalidIndex, 0);
  const auto previous = static_cast<LONG>(*field);
  *field = bits;
  return previous;
}

BOOL WINAPI GetWindowPlacement(HWND handle, WindowPlacement* placement) {
  const Window* window = windowOrFail(handle);
  if (window == nullptr) return FALSE_;
  if (placement == nullptr || placement->length != sizeof(WindowPlacement)) {
    return failWith(error::invalidParameter, FALSE_);
  }
  placement->flags = 0;
  placement->showCmd = show::normal;  // neither minimised nor maximised
  placement->minPosition[0] = placement->minPosition[1] = -1;
  placement->maxPosition[0] = placement->maxPosition[1] = -1;
  placement->normalPosition = window->rect;
  return TRUE_;
}

// Moves the window and shows or hides it.
BOOL WINAPI SetWindowPlacement(HWND handle, const WindowPlacement* placement) {
  Window* window = windowOrFail(handle);
  if (window == nullptr) return FALSE_;
  if (placement == nullptr || placement->length != sizeof(WindowPlacement)) {
    return failWith(error::invalidParameter, FALSE_);
  }
  window->rect = placement->normalPosition;
  if (placement->showCmd == show::hide) {
    window->style &= ~style::visible;
  } else {
    window->style |= style::visible;
  }
  return TRUE_;
}

}  // namespace winload::user32

namespace winload {

std::span<ApiEntry> user32DialogApis() {
  using namespace user32;
  static ApiEntry entries[] = {
      WINLOAD_API("USER32.dll", CreateDialogParamA, stdcallFunction, faithful),
      WINLOAD_API("USER32.dll", GetDlgItem, stdcallFunction, faithful),
      WINLOAD_API("USER32.dll", SetWindowTextA, stdcallFunction, faithful),
      WINLOAD_API("USER32.dll", SetDlgItemTextA, stdcallFunction, faithful),
      WINLOAD_API("USER32.dll", GetWindowTextLengthA, stdcallFunction, faithful),
      WINLOAD_API("USER32.dll", GetWindowTextA, stdcallFunction, faithful),
      WINLOAD_API("USER32.dll", CheckDlgButton, stdcallFunction, faithful),
      WINLOAD_API("USER32.dll", IsDlgButtonChecked, stdcallFunction, faithful),
      WINLOAD_API("USER32.dll", GetWindowLongA, stdcallFunction, faithful),
      WINLOAD_API("USER32.dll", SetWindowLongA, stdcallFunction, faithful),
      WINLOAD_API("USER32.dll", GetWindowPlacement, stdcallFunction, faithful),
      WINLOAD_API("USER32.dll", SetWindowPlacement, stdcallFunction, faithful),
  };
  return entries;
}

}  // namespace winload
