// A second thread a front end may lend to a translation. Gathering
// diagnostics reads the text after the rules while the statement translator
// builds the next one from it; with a core to spare the two run at once.
// The plug-in lends none: the host's compiling thread stays the only thread
// a translation runs on. The command-line tool lends one.
#pragma once

#include <functional>

namespace quorvane {

class SideWork {
 public:
  virtual ~SideWork() = default;

  // Starts `work` beside the caller and returns true, or returns false and
  // leaves `work` to the caller. `work` does not throw, and stays valid
  // until finish() returns.
  virtual bool start(const std::function<void()>& work) = 0;

  // Returns once the work started last has ended; at once when there is
  // none.
  virtual void finish() noexcept = 0;
};

}  // namespace quorvane
