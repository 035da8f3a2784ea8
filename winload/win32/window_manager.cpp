/*
 * Keeps the windows in one map from handle to state and delivers messages to dialog procedures in
 * the DLL. Parent and children refer to each other by handle and are looked up through findWindow,
 * so a destroyed window shows as null, not as a dangling link. The functions that use the map hold
 * one recursive lock, which lets them call each other; sendToDialogProcedure releases it before it
 * calls out.
 */
#include "winload/win32/window_manager.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "winload/loader/machine_call.h"
#include "winload/loader/module_list.h"
#include "winload/loader/windows_threads.h"
#include "winload/observed/faults.h"
#include "winload/observed/records.h"

namespace winload {

namespace {

// Windows are the host's and the user's, driven from the test's thread; a
// DLL's other threads may still make message boxes.
std::recursive_mutex& lock() {
  static std::recursive_mutex mutex;
  return mutex;
}

std::map<std::uint32_t, Window>& table() {
  static std::map<std::uint32_t, Window> windows;
  return windows;
}

std::uint32_t nextHandle = 0x00010010;

bool isSingleLineEdit(const Window& window) {
  return window.className == "Edit" && (window.style & style::editMultiLine) == 0;
}

bool inLoadedModule(std::uint32_t address) {
  const std::lock_guard<std::recursive_mutex> guard(loaderLock());
  return moduleContaining(address) != nullptr;
}

}  // namespace

std::uint32_t createWindow(Window window) {
  const std::lock_guard<std::recursive_mutex> guard(lock());
  window.handle = nextHandle;
  nextHandle += 0x10;
  // Both are copied out first because the move below leaves `window` without dependable contents.
  const std::uint32_t handle = window.handle;
  const std::uint32_t parent = window.parent;
  table()[handle] = std::move(window);
  // A parent of 0, or one that is gone, is not found, and the window then stands in no child list.
  if (Window* parentWindow = findWindow(parent)) parentWindow->children.push_back(handle);
  return handle;
}

// The lock ends with the call. The pointer survives the creation of other windows, since map
// entries do not move, but not forgetWindow of this handle.
Window* findWindow(std::uint32_t handle) {
  const std::lock_guard<std::recursive_mutex> guard(lock());
  const auto found = table().find(handle);
  return found == table().end() ? nullptr : &found->second;
}

Window* findChild(std::uint32_t parent, std::int32_t id) {
  const std::lock_guard<std::recursive_mutex> guard(lock());
  const Window* window = findWindow(parent);
  if (window == nullptr) return nullptr;
  for (std::uint32_t child : window->children) {
    Window* control = findWindow(child);
    if (control != nullptr && control->id == id) return control;
  }
  return nullptr;
}

void forgetWindow(std::uint32_t handle) {
  const std::lock_guard<std::recursive_mutex> guard(lock());
  Window* window = findWindow(handle);
  if (window == nullptr) return;
  // A copy, because each child's own forgetWindow erases it from this window's list during the
  // loop.
  const std::vector<std::uint32_t> children = window->children;
  for (std::uint32_t child : children) forgetWindow(child);
  if (Window* parent = findWindow(table()[handle].parent)) std::erase(parent->children, handle);
  table().erase(handle);
}

std::uint32_t sendToDialogProcedure(std::uint32_t dialog, std::uint32_t message,
                                    std::uint32_t wParam, std::uint32_t lParam) {
  // Only the address is taken under the lock, so other threads can use the windows while the
  // procedure runs.
  std::uint32_t procedure = 0;
  {
    const std::lock_guard<std::recursive_mutex> guard(lock());
    const Window* window = findWindow(dialog);
    if (window == nullptr || window->dialogProcedure == 0) return 0;
    procedure = window->dialogProcedure;
  }
  char what[96];
  std::snprintf(what, sizeof what, "the dialog procedure at 0x%08X (message 0x%04X)", procedure,
                message);
  if (!inLoadedModule(procedure)) {
    recordFault(std::string(what) + " lies in no loaded module: its DLL is gone");
    return 0;
  }
  recordDialogMessage({dialog, message, wParam, lParam});
  return callStdcall(what, procedure, {dialog, message, wParam, lParam});
}

void notifyParent(const Window& control, std::uint32_t code) {
  // Id in the low half, code in the high half: id 5 with editChange (0x0300) gives 0x03000005. The
  // mask keeps a negative id out of the code.
  const std::uint32_t wParam = (static_cast<std::uint32_t>(control.id) & 0xFFFF) | (code << 16);
  sendToDialogProcedure(control.parent, message::command, wParam, control.handle);
}

void setWindowText(Window& window, const std::string& text) {
  // Stored before the parent is told, so a procedure that reads the control finds the new text.
  window.text = text;
  if (isSingleLineEdit(window)) notifyParent(window, notification::editChange);
}

bool isButtonOfType(const Window& window, std::uint32_t type) {
  // The type is a number in the low four bits, not a set of flags, so it is compared whole.
  return window.className == "Button" && (window.style & style::buttonTypeMask) == type;
}

}  // namespace winload
