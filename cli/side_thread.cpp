#include "cli/side_thread.h"

#include <system_error>

namespace quorvane::cli {

bool SideThread::start(const std::function<void()>& work) {
  finish();
  if (std::thread::hardware_concurrency() < 2) return false;
  try {
    thread_ = std::thread(work);
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void SideThread::finish() noexcept {
  if (thread_.joinable()) thread_.join();
}

}  // namespace quorvane::cli
