// Posted messages. PostMessageA puts a message here, from any thread, and
// returns at once; the thread that owns the windows takes them out in the
// order they came and hands each to its window, as GetMessage and
// DispatchMessage do in a message loop (ui::pumpMessages, for the tests).
#pragma once

#include <cstdint>
#include <vector>

namespace winload {

struct PostedMessage {
  std::uint32_t window = 0;
  std::uint32_t message = 0;
  std::uint32_t wParam = 0;
  std::uint32_t lParam = 0;
};

void postMessage(const PostedMessage& posted);
// Every message posted since the last call, oldest first.
std::vector<PostedMessage> takePostedMessages();

}  // namespace winload
