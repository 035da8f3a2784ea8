// The loader's windows: the host's window, dialogs made from resources and
// their controls, message boxes, each with the state user32 keeps for it
// (class, text, styles, id, rectangle, check state). Messages a dialog
// procedure receives are sent through here, as stdcall calls into the DLL,
// and recorded (observed/records.h). A dialog procedure that lies in no
// loaded module (its DLL was unloaded) is never called: the call is a
// recorded fault, where Windows would crash.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "winload/win32/win32_constants.h"

namespace winload {

struct PixelRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  bool operator==(const PixelRect&) const = default;
};

struct Window {
  std::uint32_t handle = 0;
  std::uint32_t parent = 0;
  std::vector<std::uint32_t> children;  // in creation order
  std::string className;                // "#32770" for dialogs
  std::string text;
  std::uint32_t style = 0;
  std::uint32_t exStyle = 0;
  std::int32_t id = 0;
  PixelRect rect;  // in the parent's client coordinates
  int checkState = 0;
  bool dialog = false;                // made by the dialog manager: a dialog or a message box
  std::uint32_t dialogProcedure = 0;  // a dialog's DLGPROC; 0: none, the default processing only
  std::uint32_t userData = 0;
  std::uint32_t messageResult = 0;
};

// A new window; its handle. Added to the parent's children.
std::uint32_t createWindow(Window window);
// The window with this handle, or null (also once it is destroyed).
Window* findWindow(std::uint32_t handle);
// The child of `parent` with this id, or null.
Window* findChild(std::uint32_t parent, std::int32_t id);
// Forgets the window and its children, children first.
void forgetWindow(std::uint32_t handle);

// Sends a message to the dialog procedure of `dialog`, if it has one; its
// answer, 0 otherwise. The window may be gone when it returns.
std::uint32_t sendToDialogProcedure(std::uint32_t dialog, std::uint32_t message,
                                    std::uint32_t wParam, std::uint32_t lParam);
// WM_COMMAND from a control to its parent's dialog procedure.
void notifyParent(const Window& control, std::uint32_t code);

// WM_SETTEXT: a single-line edit box then tells its parent EN_CHANGE, as
// Windows' edit control does (a multi-line one does not).
void setWindowText(Window& window, const std::string& text);

bool isButtonOfType(const Window& window, std::uint32_t type);

}  // namespace winload
