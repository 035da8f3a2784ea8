#include "translate/pipeline.h"

#include "base/markers.h"
#include "base/work_budget.h"
#include "preprocess/comment_scanner.h"
#include "rules/rule_application.h"
#include "rules/rule_table.h"
#include "translate/block_translator.h"

namespace quorvane {

namespace {

constexpr std::string_view notransMark = "//$notrans";
constexpr std::string_view statementEnd = ";\r\n";

std::string withGlobalCodeInFront(const TranslationRequest& request, const WorkBudget& budget) {
  std::size_t size = request.code.size() + 2;
  for (const std::string& global : request.globalCode) {
    budget.checkGrowth(size, global.size() + statementEnd.size());
    size += global.size() + statementEnd.size();
  }
  budget.checkTextSize(size);
  std::string text;
  text.reserve(size);
  for (const std::string& global : request.globalCode) text.append(global).append(statementEnd);
  text.append("\r\n").append(request.code);
  return text;
}

void runStages(const TranslationRequest& request, TranslationResult& result, WorkBudget& budget) {
  std::string text = withGlobalCodeInFront(request, budget);

  TranslationOptions& options = result.options;
  options.mode = request.mode;
  options.transFirst = request.transFirst;

  RuleTable rules;
  NoIncludes noIncludes;
  Preprocessing preprocessing{options, rules,
                              request.includes != nullptr ? *request.includes : noIncludes,
                              request.bounds.includeFiles, budget};
  scanComments(text, preprocessing);
  applyRules(text, rules, budget);
  text = translateBlock(text, 0, options.mode, options.transFirst, budget);
  budget.checkGrowth(text.size(), statementEnd.size());
  text.append(statementEnd);
  // The finishing passes read the text three times and never lengthen it.
  budget.chargeScan(3 * text.size());
  markers::unmaskAll(text);
  result.text = std::move(text);
  result.bytesRead = budget.scanned();
}

}  // namespace

bool isLeftUntranslated(std::string_view code) { return code.starts_with(notransMark); }

TranslationResult translateCode(const TranslationRequest& request) noexcept {
  TranslationResult result;
  try {
    if (isLeftUntranslated(request.code)) {
      result.text = request.code;
      result.leftUntranslated = true;
      return result;
    }
    // One budget for every stage: what one stage reads and builds is no
    // longer there for the next.
    WorkBudget budget(request.bounds);
    try {
      runStages(request, result, budget);
    } catch (...) {
      result.bytesRead = budget.scanned();
      throw;
    }
  } catch (...) {
    result.completed = false;
    result.text.clear();
    try {
      result.text = translationFailedText;
    } catch (...) {
      // Not even the short error text could be built; the caller copes with
      // an empty text.
    }
  }
  return result;
}

}  // namespace quorvane
