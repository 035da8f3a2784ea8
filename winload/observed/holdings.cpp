/*
 * Adds up what registered counters say is held and keeps the growth for each unload. The caller
 * takes a count before loading and passes it back at unload, where it is subtracted from a fresh
 * count. One mutex guards both the counter list and the reports.
 */
#include "winload/observed/holdings.h"

#include <algorithm>
#include <mutex>

namespace winload {

namespace {

std::mutex& lock() {
  static std::mutex mutex;
  return mutex;
}

std::vector<HoldingsCounter>& counters() {
  static std::vector<HoldingsCounter> list;
  return list;
}

std::vector<UnloadReport>& reports() {
  static std::vector<UnloadReport> list;
  return list;
}

// Appends one item, with a comma only if something precedes it: 2 handles and 1 stream give "2
// handles, 1 stream". Zero counts leave no trace.
void add(std::string& text, std::size_t count, const char* one, const char* many) {
  if (count == 0) return;
  if (!text.empty()) text += ", ";
  text += std::to_string(count) + " " + (count == 1 ? one : many);
}

// Unsigned subtraction would wrap: 5 before and 3 after would give a huge number instead of 0.
std::size_t gained(std::size_t before, std::size_t after) {
  return after > before ? after - before : 0;
}

}  // namespace

std::string describe(const Holdings& held) {
  std::string text;
  add(text, held.handles, "handle", "handles");
  add(text, held.streams, "stream", "streams");
  add(text, held.criticalSections, "critical section", "critical sections");
  add(text, held.tlsIndexes, "TLS index", "TLS indexes");
  add(text, held.heapBlocks, "heap block", "heap blocks");
  if (held.heapBlocks != 0 || held.heapBytes != 0)
    text += " (" + std::to_string(held.heapBytes) + " bytes)";
  add(text, held.threads, "thread", "threads");
  return text.empty() ? "nothing" : text;
}

Holdings gainedSince(const Holdings& before, const Holdings& after) {
  Holdings more;
  more.handles = gained(before.handles, after.handles);
  more.streams = gained(before.streams, after.streams);
  more.criticalSections = gained(before.criticalSections, after.criticalSections);
  more.tlsIndexes = gained(before.tlsIndexes, after.tlsIndexes);
  more.heapBlocks = gained(before.heapBlocks, after.heapBlocks);
  more.heapBytes = gained(before.heapBytes, after.heapBytes);
  more.threads = gained(before.threads, after.threads);
  return more;
}

void registerHoldingsCounter(HoldingsCounter counter) {
  const std::lock_guard<std::mutex> guard(lock());
  // A counter listed twice would have its amounts added twice.
  if (std::find(counters().begin(), counters().end(), counter) == counters().end())
    counters().push_back(counter);
}

Holdings currentHoldings() {
  // The counters run on a copy with the mutex released, so one that calls back into this code does
  // not deadlock.
  std::vector<HoldingsCounter> list;
  {
    const std::lock_guard<std::mutex> guard(lock());
    list = counters();
  }
  Holdings held;
  for (HoldingsCounter counter : list) counter(held);
  return held;
}

void reportUnload(std::string module, const Holdings& heldBeforeLoad) {
  // Must be built before the lock is taken: currentHoldings locks the same mutex, which is not
  // recursive.
  UnloadReport report{std::move(module), gainedSince(heldBeforeLoad, currentHoldings())};
  const std::lock_guard<std::mutex> guard(lock());
  reports().push_back(std::move(report));
}

std::vector<UnloadReport> unloadReports() {
  const std::lock_guard<std::mutex> guard(lock());
  return reports();
}

void clearUnloadReports() {
  const std::lock_guard<std::mutex> guard(lock());
  reports().clear();
}

}  // namespace winload
