#include "cli/side_thread.h"

#include <memory>
#include <new>
#include <system_error>

namespace quorvane::cli {

bool SideThread::start(const std::function<void()>& work) {
  if (std::thread::hardware_concurrency() < 2) return false;
  try {
    // Work started while other work runs waits for it on a thread of its
    // own, so that the works run one after another beside the caller.
    const auto before = std::make_shared<std::thread>(std::move(thread_));
    try {
      thread_ = std::thread([before, &work] {
        if (before->joinable()) before->join();
        work();
      });
    } catch (...) {
      thread_ = std::move(*before);
      throw;
    }
  } catch (const std::system_error&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void SideThread::finish() noexcept {
  if (thread_.joinable()) thread_.join();
}

}  // namespace quorvane::cli
