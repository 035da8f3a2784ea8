/*
 * Acts as host and user on the window manager's windows: functions change a Window's state
 * directly, then inform dialog procedures through notifyParent or sendToDialogProcedure. Those
 * calls may destroy windows, so a handle is looked up again before its Window is used afterwards.
 * Message boxes are answered by a replaceable handler behind a mutex, and posted messages are
 * delivered by pumpMessages.
 */
#include "winload/win32/ui.h"

#include <mutex>

#include "winload/win32/message_queue.h"

namespace winload::ui {

namespace {

bool acceptsInput(const Window& window) {
  return (window.style & style::disabled) == 0 && (window.style & style::visible) != 0;
}

std::mutex& handlerLock() {
  static std::mutex mutex;
  return mutex;
}

// Callers hold handlerLock while they use the reference.
MessageBoxHandler& handler() {
  static MessageBoxHandler current;
  return current;
}

}  // namespace

void setMessageBoxHandler(MessageBoxHandler newHandler) {
  const std::lock_guard<std::mutex> guard(handlerLock());
  handler() = std::move(newHandler);
}

int answerMessageBox(std::uint32_t box, int firstButton) {
  MessageBoxHandler current;
  {
    const std::lock_guard<std::mutex> guard(handlerLock());
    // Copied so that the call runs without the lock: a handler that opens another box or sets a
    // new handler would otherwise deadlock on the non-recursive mutex.
    current = handler();
  }
  return current ? current(box) : firstButton;
}

std::uint32_t createHostWindow() {
  Window window;
  window.className = "HostWindow";
  window.text = "Host";
  window.style = style::visible;
  window.rect = {0, 0, 640, 480};
  return createWindow(std::move(window));
}

bool click(std::uint32_t button) {
  Window* window = findWindow(button);
  if (window == nullptr || !acceptsInput(*window)) return false;
  // The state changes before the parent is notified, so a procedure that reads it on the click
  // sees the new value.
  if (isButtonOfType(*window, button::autoCheckBox))
    window->checkState = window->checkState == 0 ? 1 : 0;
  // Cycles 0, 1, 2 and back to 0, as (2 + 1) % 3 is 0.
  if (isButtonOfType(*window, button::autoThreeState))
    window->checkState = (window->checkState + 1) % 3;
  notifyParent(*window, notification::buttonClicked);
  return true;
}

bool typeText(std::uint32_t edit, const std::string& text) {
  Window* window = findWindow(edit);
  if (window == nullptr || !acceptsInput(*window)) return false;
  window->text = text;
  notifyParent(*window, notification::editUpdate);
  // The first notification may have destroyed the edit box, leaving the old pointer dangling,
  // hence the second lookup.
  if (Window* still = findWindow(edit)) notifyParent(*still, notification::editChange);
  return true;
}

std::size_t pumpMessages() {
  std::size_t delivered = 0;
  for (const PostedMessage& posted : takePostedMessages()) {
    // Checked just before each delivery, because an earlier message may have destroyed the window.
    // Skipped messages are not counted.
    if (findWindow(posted.window) == nullptr) continue;
    sendToDialogProcedure(posted.window, posted.message, posted.wParam, posted.lParam);
    ++delivered;
  }
  return delivered;
}

void resize(std::uint32_t handle, int width, int height) {
  Window* window = findWindow(handle);
  if (window == nullptr) return;
  window->rect.right = window->rect.left + width;
  window->rect.bottom = window->rect.top + height;
  // Width goes in the low 16 bits and height in the high: 640 by 480 gives 0x01E00280. The masks
  // keep an oversized or negative width out of the height.
  const std::uint32_t packed = (static_cast<std::uint32_t>(width) & 0xFFFF) |
                               (static_cast<std::uint32_t>(height) & 0xFFFF) << 16;
  sendToDialogProcedure(handle, message::size, message::sizeRestored, packed);
}

void destroy(std::uint32_t handle) {
  Window* window = findWindow(handle);
  if (window == nullptr) return;
  sendToDialogProcedure(handle, message::destroy, 0, 0);
  if (Window* still = findWindow(handle)) {
    // A copy, since destroying a child can alter the parent's list or remove the parent during the
    // loop.
    const std::vector<std::uint32_t> children = still->children;
    for (std::uint32_t child : children) destroy(child);
  }
  sendToDialogProcedure(handle, message::ncDestroy, 0, 0);
  // Comes last, so that this function keeps the handle valid until ncDestroy has been sent.
  forgetWindow(handle);
}

Window inspect(std::uint32_t handle) {
  const Window* window = findWindow(handle);
  return window == nullptr ? Window{} : *window;
}

std::uint32_t control(std::uint32_t dialog, std::int32_t id) {
  const Window* item = findChild(dialog, id);
  return item == nullptr ? 0 : item->handle;
}

}  // namespace winload::ui
