/*
 * Implements the shared parts of the plugin state: global code per instance, log file numbering
 * and the diagnostics list. Their public methods take the state's one lock and return copies or
 * plain values, so no caller keeps a reference into a container that another thread may change.
 */
#include "host/plugin/plugin_state.h"

#include <algorithm>

namespace quorvane {

std::string GlobalCodeMap::entry(Key instance) {
  std::lock_guard<StateLock> hold(lock_);
  return entries_[instance];
}

void GlobalCodeMap::setEntry(Key instance, std::string text) {
  std::lock_guard<StateLock> hold(lock_);
  // The old text ends up in the parameter, which is destroyed after the lock is released.
  entries_[instance].swap(text);
}

std::vector<std::string> GlobalCodeMap::texts() const {
  std::lock_guard<StateLock> hold(lock_);
  std::vector<std::string> texts;
  texts.reserve(entries_.size());
  for (const auto& [key, text] : entries_) texts.push_back(text);
  return texts;
}

std::size_t GlobalCodeMap::size() const {
  std::lock_guard<StateLock> hold(lock_);
  return entries_.size();
}

// The number is the index plus one, so it stays fixed until the contexts are cleared. The caller
// must hold the lock, since the search and the append have to be one step.
int LogNumbering::numberOf(std::uint32_t context) {
  for (std::size_t i = 0; i < contexts_.size(); ++i) {
    if (contexts_[i] == context) return static_cast<int>(i + 1);
  }
  contexts_.push_back(context);
  return static_cast<int>(contexts_.size());
}

LogNumbering::Place LogNumbering::next(std::uint32_t context) {
  std::lock_guard<StateLock> hold(lock_);
  // Contexts 7, 7, 9, 7 get parts 1, 2, 1, 1, and a fifth piece in a row wraps from 4 to 1. The
  // initial zeros also give part 1 when the first context is 0.
  const std::int32_t part = context == lastContext_ ? lastPart_ % 4 + 1 : 1;
  lastContext_ = context;
  lastPart_ = part;
  return {numberOf(context), part};
}

int LogNumbering::componentNumber(std::uint32_t context) {
  std::lock_guard<StateLock> hold(lock_);
  return numberOf(context);
}

void LogNumbering::clearComponents() {
  std::lock_guard<StateLock> hold(lock_);
  contexts_.clear();
}

void DiagnosticsLog::addNewest(const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  // A compile with more lines than fit keeps its first ones.
  const auto kept = lines.begin() + static_cast<std::ptrdiff_t>(std::min(lines.size(), capacity));
  // Built before the lock is taken, so copying the new lines does not hold up other threads.
  std::vector<std::string> merged(lines.begin(), kept);
  // Room for all, so that nothing below allocates (or fails) half way.
  merged.reserve(capacity);
  std::lock_guard<StateLock> hold(lock_);
  // At most capacity lines on either side: a bounded number of comparisons.
  for (std::string& older : lines_) {
    if (merged.size() == capacity) break;
    // With 3 new lines and 100 older ones, one of them a repeat, the repeat is skipped and the
    // first 97 others fit. Moving from lines_ is fine because the swap below replaces it whole.
    if (std::find(lines.begin(), kept, older) == kept) merged.push_back(std::move(older));
  }
  lines_.swap(merged);
}

std::vector<std::string> DiagnosticsLog::lines() const {
  std::lock_guard<StateLock> hold(lock_);
  return {lines_.begin(), lines_.end()};
}

void DiagnosticsLog::clear() {
  // Declared before the lock guard, so the old lines are freed only after the lock is released.
  std::vector<std::string> none;
  std::lock_guard<StateLock> hold(lock_);
  // Gives back the memory too: a cleared list holds nothing.
  lines_.swap(none);
}

void PluginState::resetForTesting() {
  hostExtInfo = nullptr;
  moduleHandle = nullptr;
  instanceCount = 0;
  activeRoleFree = true;
  configInstance = nullptr;
  hookTarget = 0;
  logDirectoryBox = nullptr;
  globalCodeBox = nullptr;
  openPages.clear();
  diagnosticsBox = nullptr;
  diagnosticsPage = nullptr;
  translationEnabled = 0;
  loggingEnabled = 0;
  translateFirstLevel = 0;
  readCommentCodes = 1;
  translatorBusy.clear();
  autoClipboardRequested = false;
  logDirectory.set(std::string());
  libraryDirectory.set(std::string());
  // The two set calls above take this lock themselves, so they come before it is held here. The
  // containers below are cleared directly for the same reason.
  std::lock_guard<StateLock> hold(lock);
  globalCode.entries_.clear();
  logNumbering.contexts_.clear();
  logNumbering.lastContext_ = 0;
  logNumbering.lastPart_ = 0;
  diagnostics.lines_.clear();
}

PluginState& pluginState() {
  static PluginState state;
  return state;
}

}  // namespace quorvane
