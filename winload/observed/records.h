// What the DLL did that a user or the processor would have seen, kept for
// the tests: message boxes shown, instruction-cache flushes, and what it
// wrote to its console streams.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace winload {

struct MessageBoxRecord {
  std::uint32_t owner = 0;
  std::string text;
  std::string caption;
  std::uint32_t type = 0;
};

struct FlushRecord {
  std::uint32_t address = 0;
  std::uint32_t size = 0;
};

std::vector<MessageBoxRecord>& shownMessageBoxes();
std::vector<FlushRecord>& instructionCacheFlushes();
// Everything written to stdout and stderr, as bytes after text-mode
// translation.
std::string& consoleOutput();

void clearRecords();

}  // namespace winload
