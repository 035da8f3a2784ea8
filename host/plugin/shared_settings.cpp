/*
 * Keeps one text per instance key in a map, with the mutex held for the whole of each operation.
 * Readers get copies, so later changes do not reach them.
 */
#include "host/plugin/shared_settings.h"

namespace quorvane {

std::string GlobalCodeMap::entry(Key instance) {
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_[instance];
}

void GlobalCodeMap::setEntry(Key instance, std::string text) {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_[instance].swap(text);
}

std::vector<std::string> GlobalCodeMap::texts() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> texts;
  texts.reserve(entries_.size());
  for (const auto& [key, text] : entries_) texts.push_back(text);
  return texts;
}

void GlobalCodeMap::clearAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Removes the keys as well, so size() drops to 0 and entry() starts again from an empty text.
  entries_.clear();
}

std::size_t GlobalCodeMap::size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_.size();
}

}  // namespace quorvane
