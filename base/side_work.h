// A second thread a front end may lend to a translation. Gathering
// diagnostics reads the text after the rules while the statement translator
// builds the next one from it, and the statement translator may hand the
// later statements of a long block to it; with a core to spare the work
// runs at once. The plug-in lends none: the host's compiling thread stays
// the only thread a translation runs on. The command-line tool lends one.
#pragma once

#include <functional>

namespace quorvane {

// A build without threads (the WebAssembly one) has none to lend: the code
// that hands work to a side work stays out of it.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool threadsMayHelp = false;
#else
inline constexpr bool threadsMayHelp = true;
#endif

class SideWork {
 public:
  virtual ~SideWork() = default;

  // Starts `work` beside the caller, once the work started before it has
  // ended, and returns true; or returns false and leaves `work` to the
  // caller. `work` does not throw, and stays valid until finish() returns.
  virtual bool start(const std::function<void()>& work) = 0;

  // Returns once all the work started has ended; at once when there is
  // none.
  virtual void finish() noexcept = 0;
};

// Waits for a side work, when there is one, on every way out of a scope.
class FinishedOnExit {
 public:
  explicit FinishedOnExit(SideWork* work) : work_(work) {}
  FinishedOnExit(const FinishedOnExit&) = delete;
  FinishedOnExit& operator=(const FinishedOnExit&) = delete;
  ~FinishedOnExit() {
    if (work_ != nullptr) work_->finish();
  }

 private:
  SideWork* work_;
};

}  // namespace quorvane
