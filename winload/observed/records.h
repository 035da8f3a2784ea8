// What the DLL did that a user or the processor would have seen, kept for
// the tests: message boxes shown, instruction-cache flushes, what it wrote to
// its console streams, and the messages its dialog procedures received. Any
// thread may add to them; a test reads copies.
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

struct DialogMessageRecord {
  std::uint32_t window = 0;
  std::uint32_t message = 0;
  std::uint32_t wParam = 0;
  std::uint32_t lParam = 0;
};

void recordMessageBox(MessageBoxRecord box);
void recordFlush(FlushRecord flush);
// Bytes written to stdout or stderr, after text-mode translation.
void recordConsoleOutput(const char* bytes, std::size_t count);
void recordDialogMessage(DialogMessageRecord message);

std::vector<MessageBoxRecord> shownMessageBoxes();
std::vector<FlushRecord> instructionCacheFlushes();
std::string consoleOutput();
std::vector<DialogMessageRecord> dialogMessages();

void clearRecords();

}  // namespace winload
