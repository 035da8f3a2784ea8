#include "winload/observed/records.h"

namespace winload {

std::vector<MessageBoxRecord>& shownMessageBoxes() {
  static std::vector<MessageBoxRecord> boxes;
  return boxes;
}

std::vector<FlushRecord>& instructionCacheFlushes() {
  static std::vector<FlushRecord> flushes;
  return flushes;
}

std::string& consoleOutput() {
  static std::string output;
  return output;
}

void clearRecords() {
  shownMessageBoxes().clear();
  instructionCacheFlushes().clear();
  consoleOutput().clear();
}

}  // namespace winload
