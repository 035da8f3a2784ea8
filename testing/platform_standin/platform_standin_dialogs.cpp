// The Linux stand-in of the dialog calls: dialogs are controls in memory,
// and the user's actions become the messages Windows would send.
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "host/plugin/platform.h"
#include "testing/platform_standin/platform_standin.h"

namespace quorvane::platform {

namespace {

// The address of a Dialog is its window handle. The owning list holds pointers, so growing the
// list does not move a dialog and its handle stays valid.
struct Dialog {
  int resourceId = 0;
  ModuleHandle module = nullptr;
  WindowHandle parent = nullptr;
  // Null after releaseDialog; send() then delivers nothing.
  DialogProcedure procedure = nullptr;
  // The address of each control is its handle too, hence the separate allocations.
  std::vector<std::unique_ptr<standin::ControlState>> controls;
};

std::map<int, std::vector<standin::ControlTemplate>>& templates() {
  static std::map<int, std::vector<standin::ControlTemplate>> defined;
  return defined;
}

// No lock guards this list or the templates. Only the posted queue may be used from several
// threads; the other dialog calls belong on one.
std::vector<std::unique_ptr<Dialog>>& openDialogs() {
  static std::vector<std::unique_ptr<Dialog>> dialogs;
  return dialogs;
}

// Messages posted from any thread, until the test delivers them on its own.
struct PostedQueue {
  std::mutex lock;
  std::vector<std::pair<WindowHandle, std::uint32_t>> messages;
};
PostedQueue& posted() {
  static PostedQueue queue;
  return queue;
}

// Compares addresses and never follows the handle, so a handle of a destroyed dialog simply gives
// null.
Dialog* findDialog(WindowHandle handle) {
  for (const auto& dialog : openDialogs()) {
    if (dialog.get() == handle) return dialog.get();
  }
  return nullptr;
}

// Searches the controls of all open dialogs. The handle of a dialog itself is not found, so
// windowText on a dialog gives an empty string.
standin::ControlState* findControl(WindowHandle handle) {
  for (const auto& dialog : openDialogs()) {
    for (const auto& control : dialog->controls) {
      if (control.get() == handle) return control.get();
    }
  }
  return nullptr;
}

void send(Dialog& dialog, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  if (dialog.procedure != nullptr) dialog.procedure(&dialog, message, wParam, lParam);
}

// A command's first parameter: the control id in the low word, the
// notification code in the high word.
std::uintptr_t commandParameter(int itemId, std::uint32_t notification) {
  // For item 5 and notification 2 the result is 0x00020005. The mask keeps a negative id from
  // spilling into the notification half: -1 becomes 0xFFFF.
  return (static_cast<std::uintptr_t>(notification) << 16) |
         (static_cast<std::uintptr_t>(itemId) & 0xFFFF);
}

}  // namespace

namespace standin {

// A second definition replaces the first. Dialogs already open keep their controls, which
// createDialog copied.
void defineDialog(int resourceId, std::vector<ControlTemplate> controls) {
  templates()[resourceId] = std::move(controls);
}

// Drops the dialogs without sending the destroy message, unlike destroyDialog.
void closeAllDialogs() { openDialogs().clear(); }

int dialogResource(WindowHandle dialog) {
  const Dialog* found = findDialog(dialog);
  return found == nullptr ? 0 : found->resourceId;
}

WindowHandle dialogParent(WindowHandle dialog) {
  const Dialog* found = findDialog(dialog);
  return found == nullptr ? nullptr : found->parent;
}

ModuleHandle dialogModule(WindowHandle dialog) {
  const Dialog* found = findDialog(dialog);
  return found == nullptr ? nullptr : found->module;
}

ControlState* control(WindowHandle dialog, int itemId) {
  Dialog* found = findDialog(dialog);
  if (found == nullptr) return nullptr;
  for (const auto& control : found->controls) {
    if (control->id == itemId) return control.get();
  }
  return nullptr;
}

void typeText(WindowHandle dialog, int itemId, const std::string& text) {
  ControlState* box = control(dialog, itemId);
  if (box == nullptr) return;
  // The text changes before the message goes out, because the procedure may read it back while
  // handling the change.
  box->text = text;
  // findDialog cannot give null here, since control() has just found the box in that same dialog.
  send(*findDialog(dialog), message::command, commandParameter(itemId, editChanged),
       reinterpret_cast<std::intptr_t>(box));
}

void click(WindowHandle dialog, int itemId) {
  ControlState* button = control(dialog, itemId);
  if (button == nullptr) return;
  // Flips the mark on whatever control has the id, a push button included, before the procedure is
  // told.
  button->checked = !button->checked;
  send(*findDialog(dialog), message::command, commandParameter(itemId, buttonClicked),
       reinterpret_cast<std::intptr_t>(button));
}

void resize(WindowHandle dialog, int width, int height) {
  Dialog* found = findDialog(dialog);
  if (found == nullptr) return;
  // Packs the height into the high word and the width into the low one: 300 by 200 gives
  // 0x00C8012C. Nothing is stored in the dialog.
  const auto size = (static_cast<std::uint32_t>(height & 0xFFFF) << 16) |
                    static_cast<std::uint32_t>(width & 0xFFFF);
  send(*found, message::size, 0, static_cast<std::intptr_t>(size));
}

void destroyDialog(WindowHandle dialog) {
  Dialog* found = findDialog(dialog);
  if (found == nullptr) return;
  // Sent while the dialog is still in the list, so the procedure can look up its controls one last
  // time.
  send(*found, message::destroy, 0, 0);
  auto& dialogs = openDialogs();
  // The position is searched only after the message, as the procedure may have opened or closed
  // dialogs and so invalidated an earlier iterator.
  for (auto it = dialogs.begin(); it != dialogs.end(); ++it) {
    if (it->get() == found) {
      dialogs.erase(it);
      return;
    }
  }
}

}  // namespace standin

WindowHandle createDialog(ModuleHandle module, int resourceId, WindowHandle parent,
                          DialogProcedure procedure) {
  try {
    const auto defined = templates().find(resourceId);
    if (defined == templates().end()) return nullptr;
    auto dialog = std::make_unique<Dialog>();
    dialog->resourceId = resourceId;
    dialog->module = module;
    dialog->parent = parent;
    dialog->procedure = procedure;
    for (const standin::ControlTemplate& item : defined->second) {
      auto control = std::make_unique<standin::ControlState>();
      control->id = item.id;
      control->text = item.text;
      control->position = item.position;
      // The template has no counterpart for the shown flag, which keeps its default of true until
      // placeWindow sets it.
      control->visible = item.visible;
      dialog->controls.push_back(std::move(control));
    }
    // Kept because the move on the next line empties the owning pointer.
    Dialog* made = dialog.get();
    // The dialog must be in the list before the init message, or every lookup the procedure makes
    // with its handle would fail.
    openDialogs().push_back(std::move(dialog));
    send(*made, message::initDialog, 0, 0);
    return made;
  } catch (...) {
    return nullptr;
  }
}

// Only cuts the link to the procedure. The dialog and its controls stay until destroyDialog or
// closeAllDialogs.
void releaseDialog(WindowHandle dialog) {
  if (Dialog* found = findDialog(dialog)) found->procedure = nullptr;
}

WindowHandle dialogItem(WindowHandle dialog, int itemId) {
  return standin::control(dialog, itemId);
}

void setDialogItemText(WindowHandle dialog, int itemId, const std::string& text) {
  // A missing dialog or item gives a null handle, which matches no control, so the call does
  // nothing.
  setWindowText(dialogItem(dialog, itemId), text);
}

void setWindowText(WindowHandle window, const std::string& text) {
  try {
    if (standin::ControlState* found = findControl(window)) found->text = text;
  } catch (...) {
  }
}

std::string windowText(WindowHandle window) {
  try {
    const standin::ControlState* found = findControl(window);
    return found == nullptr ? std::string() : found->text;
  } catch (...) {
    return std::string();
  }
}

void checkDialogButton(WindowHandle dialog, int itemId, bool checked) {
  if (standin::ControlState* button = standin::control(dialog, itemId)) button->checked = checked;
}

bool isDialogButtonChecked(WindowHandle dialog, int itemId) {
  const standin::ControlState* button = standin::control(dialog, itemId);
  return button != nullptr && button->checked;
}

bool normalPosition(WindowHandle window, WindowRect& rect) {
  const standin::ControlState* found = findControl(window);
  if (found == nullptr) return false;
  // Written only on success; for an unknown window the caller's rectangle keeps its old value.
  rect = found->position;
  return true;
}

void placeWindow(WindowHandle window, const WindowRect& rect, bool shown) {
  standin::ControlState* found = findControl(window);
  if (found == nullptr) return;
  found->position = rect;
  // Leaves the visible flag alone, so hasVisibleStyle goes on reporting the template's value after
  // a window is hidden.
  found->shown = shown;
}

bool hasVisibleStyle(WindowHandle window) {
  const standin::ControlState* found = findControl(window);
  return found != nullptr && found->visible;
}

bool postMessage(WindowHandle window, std::uint32_t message) {
  // Any thread may post; whether the window is still there is seen when
  // the messages are delivered.
  std::lock_guard<std::mutex> hold(posted().lock);
  posted().messages.emplace_back(window, message);
  return true;
}

namespace standin {

std::size_t deliverPostedMessages() {
  std::vector<std::pair<WindowHandle, std::uint32_t>> messages;
  {
    std::lock_guard<std::mutex> hold(posted().lock);
    // Swapping under the lock lets the procedures run without it. A procedure can therefore post
    // again without deadlock, and its message waits for the next call.
    messages.swap(posted().messages);
  }
  std::size_t delivered = 0;
  for (const auto& [window, message] : messages) {
    // Looked up anew for each message, since handling an earlier one may have closed this dialog.
    Dialog* dialog = findDialog(window);
    if (dialog == nullptr) continue;
    send(*dialog, message, 0, 0);
    // Also counts a dialog whose procedure was released, because it is still open.
    ++delivered;
  }
  return delivered;
}

}  // namespace standin

}  // namespace quorvane::platform
