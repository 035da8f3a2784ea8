/*
 * Keeps a process-wide list of faults behind one mutex and ends the process when it cannot go on.
 * A fault is printed before it is stored, so it shows even if storing fails.
 */
#include "winload/observed/faults.h"

#include <unistd.h>

#include <cstdio>
#include <mutex>

namespace winload {

namespace {

std::mutex& lock() {
  static std::mutex mutex;
  return mutex;
}

std::vector<std::string>& faults() {
  static std::vector<std::string> list;
  return list;
}

}  // namespace

void recordFault(std::string description) {
  std::fprintf(stderr, "winload: fault: %s\n", description.c_str());
  // A fault that cannot be stored would go unseen by whoever reads the list, so running out of
  // memory ends the process.
  try {
    const std::lock_guard<std::mutex> guard(lock());
    faults().push_back(std::move(description));
  } catch (...) {
    fatal("no memory to record a fault");
  }
}

std::vector<std::string> recordedFaults() {
  const std::lock_guard<std::mutex> guard(lock());
  return faults();
}

void clearFaults() {
  const std::lock_guard<std::mutex> guard(lock());
  faults().clear();
}

void fatal(const std::string& reason) {
  std::fprintf(stderr, "winload: fatal: %s\n", reason.c_str());
  // _exit does not flush stdio buffers, so this must come first.
  std::fflush(stderr);
  _exit(99);
}

std::string hexText(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

}  // namespace winload
