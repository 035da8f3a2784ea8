#include "winload/observed/faults.h"

#include <unistd.h>

#include <cstdio>

namespace winload {

namespace {
std::vector<std::string>& faults() {
  static std::vector<std::string> list;
  return list;
}
}  // namespace

void recordFault(std::string description) {
  std::fprintf(stderr, "winload: fault: %s\n", description.c_str());
  try {
    faults().push_back(std::move(description));
  } catch (...) {
    fatal("no memory to record a fault");
  }
}

const std::vector<std::string>& recordedFaults() { return faults(); }

void clearFaults() { faults().clear(); }

void fatal(const std::string& reason) {
  std::fprintf(stderr, "winload: fatal: %s\n", reason.c_str());
  std::fflush(stderr);
  _exit(99);
}

}  // namespace winload
