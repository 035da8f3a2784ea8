#include "translate/driver.h"

#include "host/shared_settings.h"
#include "preprocess/comment_scanner.h"
#include "rules/rule_application.h"
#include "rules/rule_table.h"
#include "translate/block_translator.h"
#include "translate/text_utils.h"

namespace quorvane {

namespace {

// Releases the busy flag however the translation ends.
class BusyGuard {
 public:
  BusyGuard() : acquired_(!translatorBusy.test_and_set(std::memory_order_acquire)) {}
  ~BusyGuard() {
    if (acquired_) translatorBusy.clear(std::memory_order_release);
  }
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;
  bool acquired() const { return acquired_; }

 private:
  bool acquired_;
};

std::string runStages(std::string_view code, TranslationMode mode, bool transFirst) {
  std::string text = collectGlobalCode();
  text.append("\r\n").append(code);

  autoClipboardRequested.store(false);
  TranslationOptions options;
  options.mode = mode;
  options.transFirst = transFirst;

  clearRules();
  scanComments(options, text);
  applyRules(text);
  text = translateBlock(text, 0, options.mode, options.transFirst);
  text.append(";\r\n");

  replaceAll(text, "dummyequaldummy", "=");
  replaceAll(text, "dummysemicolondummy", ";");
  // Byte for byte, so the text is rewritten where it lies.
  for (char& c : text) {
    if (c == '[') c = '(';
    else if (c == ']') c = ')';
  }
  return text;
}

}  // namespace

std::string translateCode(std::string_view code, TranslationMode mode, bool transFirst) {
  try {
    BusyGuard guard;
    if (!guard.acquired()) return std::string(busyText);
    try {
      return runStages(code, mode, transFirst);
    } catch (...) {
      return std::string(failureText);
    }
  } catch (...) {
    // Even the short error text could not be built; the caller copes with an
    // empty result.
    return std::string();
  }
}

}  // namespace quorvane
