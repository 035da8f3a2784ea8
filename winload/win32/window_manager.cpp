#include "winload/win32/window_manager.h"

#include <algorithm>
#include <map>

#include "winload/loader/machine_call.h"

namespace winload {

namespace {

std::map<std::uint32_t, Window>& table() {
  static std::map<std::uint32_t, Window> windows;
  return windows;
}

std::uint32_t nextHandle = 0x00010010;

bool isSingleLineEdit(const Window& window) {
  return window.className == "Edit" && (window.style & style::editMultiLine) == 0;
}

}  // namespace

std::uint32_t createWindow(Window window) {
  window.handle = nextHandle;
  nextHandle += 0x10;
  const std::uint32_t handle = window.handle;
  const std::uint32_t parent = window.parent;
  table()[handle] = std::move(window);
  if (Window* parentWindow = findWindow(parent)) parentWindow->children.push_back(handle);
  return handle;
}

Window* findWindow(std::uint32_t handle) {
  const auto found = table().find(handle);
  return found == table().end() ? nullptr : &found->second;
}

Window* findChild(std::uint32_t parent, std::int32_t id) {
  const Window* window = findWindow(parent);
  if (window == nullptr) return nullptr;
  for (std::uint32_t child : window->children) {
    Window* control = findWindow(child);
    if (control != nullptr && control->id == id) return control;
  }
  return nullptr;
}

void forgetWindow(std::uint32_t handle) {
  Window* window = findWindow(handle);
  if (window == nullptr) return;
  const std::vector<std::uint32_t> children = window->children;
  for (std::uint32_t child : children) forgetWindow(child);
  if (Window* parent = findWindow(table()[handle].parent)) std::erase(parent->children, handle);
  table().erase(handle);
}

std::uint32_t sendToDialogProcedure(std::uint32_t dialog, std::uint32_t message,
                                    std::uint32_t wParam, std::uint32_t lParam) {
  const Window* window = findWindow(dialog);
  if (window == nullptr || window->dialogProcedure == 0) return 0;
  char what[64];
  std::snprintf(what, sizeof what, "the dialog procedure (message 0x%04X)", message);
  return callStdcall(what, window->dialogProcedure, {dialog, message, wParam, lParam});
}

void notifyParent(const Window& control, std::uint32_t code) {
  const std::uint32_t wParam = (static_cast<std::uint32_t>(control.id) & 0xFFFF) | (code << 16);
  sendToDialogProcedure(control.parent, message::command, wParam, control.handle);
}

void setWindowText(Window& window, const std::string& text) {
  window.text = text;
  if (isSingleLineEdit(window)) notifyParent(window, notification::editChange);
}

bool isButtonOfType(const Window& window, std::uint32_t type) {
  return window.className == "Button" && (window.style & style::buttonTypeMask) == type;
}

}  // namespace winload
