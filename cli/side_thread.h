// The command-line tool's second thread for a translation: its
// diagnostics, and the later statements of a long block.
#pragma once

#include <functional>
#include <thread>

#include "base/side_work.h"

namespace quorvane::cli {

class SideThread final : public SideWork {
 public:
  SideThread() = default;
  SideThread(const SideThread&) = delete;
  SideThread& operator=(const SideThread&) = delete;
  ~SideThread() override { finish(); }

  // False on a single core, where a second thread only adds its start-up,
  // and when the system has no thread to give.
  bool start(const std::function<void()>& work) override;
  void finish() noexcept override;

 private:
  std::thread thread_;
};

}  // namespace quorvane::cli
