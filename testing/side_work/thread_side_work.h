// A second thread for a translation's diagnostics, that counts the work it
// ran: the tests and the fuzz targets lend it where the command-line tool
// lends its own.
#pragma once

#include <functional>
#include <memory>
#include <thread>

#include "base/side_work.h"

namespace quorvane::testing {

class ThreadSideWork final : public SideWork {
 public:
  ThreadSideWork() = default;
  ThreadSideWork(const ThreadSideWork&) = delete;
  ThreadSideWork& operator=(const ThreadSideWork&) = delete;
  ~ThreadSideWork() override { finish(); }

  bool start(const std::function<void()>& work) override {
    // After the work started before, as the command-line tool's thread.
    auto before = std::make_shared<std::thread>(std::move(thread_));
    thread_ = std::thread([before, &work] {
      if (before->joinable()) before->join();
      work();
    });
    ++started;
    return true;
  }
  void finish() noexcept override {
    if (thread_.joinable()) thread_.join();
  }

  int started = 0;

 private:
  std::thread thread_;
};

}  // namespace quorvane::testing
