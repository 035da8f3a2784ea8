// user32's posted messages: PostMessageA, and the queue it fills.
#include <mutex>

#include "winload/win32/last_error.h"
#include "winload/win32/message_queue.h"
#include "winload/win32/win32_modules.h"
#include "winload/win32/window_manager.h"

namespace winload {

namespace {

struct Queue {
  std::mutex lock;
  std::vector<PostedMessage> messages;
};

Queue& queue() {
  static Queue posted;
  return posted;
}

}  // namespace

void postMessage(const PostedMessage& posted) {
  std::lock_guard<std::mutex> hold(queue().lock);
  queue().messages.push_back(posted);
}

std::vector<PostedMessage> takePostedMessages() {
  std::vector<PostedMessage> taken;
  std::lock_guard<std::mutex> hold(queue().lock);
  taken.swap(queue().messages);
  return taken;
}

}  // namespace winload

namespace winload::user32 {

// A window that is not there refuses the message; a message below WM_USER
// whose parameters carry pointers Windows refuses too, but the DLL posts
// only its own messages, which carry none.
BOOL WINAPI PostMessageA(HWND handle, UINT message, UINT_PTR wParam, LONG_PTR lParam) {
  if (findWindow(addressOf(handle)) == nullptr) {
    setLastError(error::invalidWindowHandle);
    return FALSE_;
  }
  postMessage({addressOf(handle), message, static_cast<std::uint32_t>(wParam),
               static_cast<std::uint32_t>(lParam)});
  return TRUE_;
}

}  // namespace winload::user32

namespace winload {

std::span<ApiEntry> user32MessageApis() {
  using namespace user32;
  static ApiEntry entries[] = {
      WINLOAD_API("USER32.dll", PostMessageA, stdcallFunction, faithful),
  };
  return entries;
}

}  // namespace winload
