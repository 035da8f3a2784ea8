/*
 * Collects observed events in one static record, with a single mutex over all four collections.
 * Writers append under the lock and readers receive copies made under it, so a caller can go
 * through a result while other threads keep adding.
 */
#include "winload/observed/records.h"

#include <mutex>

namespace winload {

namespace {

struct Records {
  std::mutex mutex;
  std::vector<MessageBoxRecord> boxes;
  std::vector<FlushRecord> flushes;
  std::string console;
  std::vector<DialogMessageRecord> dialogMessages;
};

Records& records() {
  static Records all;
  return all;
}

// The parameter has to be a reference: passed by value, the collection would be copied before the
// lock is held. The return value is built before the guard is released.
template <typename T>
T copyOf(const T& value) {
  const std::lock_guard<std::mutex> guard(records().mutex);
  return value;
}

}  // namespace

void recordMessageBox(MessageBoxRecord box) {
  const std::lock_guard<std::mutex> guard(records().mutex);
  records().boxes.push_back(std::move(box));
}

void recordFlush(FlushRecord flush) {
  const std::lock_guard<std::mutex> guard(records().mutex);
  records().flushes.push_back(flush);
}

void recordConsoleOutput(const char* bytes, std::size_t count) {
  const std::lock_guard<std::mutex> guard(records().mutex);
  records().console.append(bytes, count);
}

void recordDialogMessage(DialogMessageRecord message) {
  const std::lock_guard<std::mutex> guard(records().mutex);
  records().dialogMessages.push_back(message);
}

std::vector<MessageBoxRecord> shownMessageBoxes() { return copyOf(records().boxes); }
std::vector<FlushRecord> instructionCacheFlushes() { return copyOf(records().flushes); }
std::string consoleOutput() { return copyOf(records().console); }
std::vector<DialogMessageRecord> dialogMessages() { return copyOf(records().dialogMessages); }

// Empties all four under one lock, so no record can slip in between the clears.
void clearRecords() {
  const std::lock_guard<std::mutex> guard(records().mutex);
  records().boxes.clear();
  records().flushes.clear();
  records().console.clear();
  records().dialogMessages.clear();
}

}  // namespace winload
