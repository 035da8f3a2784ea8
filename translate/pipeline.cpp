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

// What a translation that passed its bounds tells the author.
Diagnostic failureDiagnostic(const TranslationRequest& request) {
  Diagnostic failure;
  failure.severity = Diagnostic::Severity::Error;
  failure.name = "translation-failed";
  failure.file = std::string(request.codeName);
  failure.line = 1;
  failure.column = 1;
  failure.message = "the translation passed its bounds and became \"" +
                    std::string(translationFailedText) + "\"";
  failure.hint = "the code, its rules or its #include files ask for far more text or work than "
                 "any preset needs";
  return failure;
}

// Whether the code holds anything but blanks, and all of it vanished.
bool translatesToNothing(std::string_view code, std::string_view text) {
  return text == statementEnd && code.find_first_not_of(" \t\r\n") != std::string_view::npos;
}

void addFinalDiagnostics(const TranslationRequest& request, TranslationResult& result) {
  if (!result.completed) {
    result.diagnostics.push_back(failureDiagnostic(request));
    return;
  }
  if (!result.leftUntranslated && translatesToNothing(request.code, result.text)) {
    Diagnostic empty;
    empty.name = "empty-translation";
    empty.file = std::string(request.codeName);
    empty.line = 1;
    empty.column = 1;
    empty.message = "the code translates to nothing";
    empty.hint = "comments, directives and comment codes all vanish; a statement is missing";
    result.diagnostics.push_back(std::move(empty));
  }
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
  if (request.diagnose) {
    try {
      addFinalDiagnostics(request, result);
    } catch (...) {
      // Diagnostics are a side channel: without memory there are none.
    }
  }
  return result;
}

}  // namespace quorvane
