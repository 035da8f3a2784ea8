/*
 * Keeps one text per effect instance behind a mutex and joins them all, in ascending key order,
 * into the global code.
 */
#include "host/shared_settings.h"

namespace quorvane {

std::string GlobalCodeMap::entry(Key instance) {
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_[instance];
}

void GlobalCodeMap::setEntry(Key instance, std::string text) {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_[instance].swap(text);
}

std::string GlobalCodeMap::collect() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string out;
  // An empty text still adds its separator: "a" followed by "" gives "a;\r\n;\r\n".
  for (const auto& [key, text] : entries_) out.append(text).append(";\r\n");
  return out;
}

void GlobalCodeMap::clearAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.clear();
}

std::size_t GlobalCodeMap::size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_.size();
}

std::string collectGlobalCode() { return globalCodeMap.collect(); }

}  // namespace quorvane
