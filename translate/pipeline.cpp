#include "translate/pipeline.h"

#include "base/markers.h"
#include "preprocess/comment_scanner.h"
#include "rules/rule_application.h"
#include "rules/rule_table.h"
#include "translate/block_translator.h"

namespace quorvane {

namespace {

constexpr std::string_view notransMark = "//$notrans";
constexpr std::string_view statementEnd = ";\r\n";

std::string withGlobalCodeInFront(const TranslationRequest& request) {
  std::size_t size = request.code.size() + 2;
  for (const std::string& global : request.globalCode) size += global.size() + statementEnd.size();
  std::string text;
  text.reserve(size);
  for (const std::string& global : request.globalCode) text.append(global).append(statementEnd);
  text.append("\r\n").append(request.code);
  return text;
}

void runStages(const TranslationRequest& request, TranslationResult& result) {
  std::string text = withGlobalCodeInFront(request);

  TranslationOptions& options = result.options;
  options.mode = request.mode;
  options.transFirst = request.transFirst;

  RuleTable rules;
  NoIncludes noIncludes;
  Preprocessing preprocessing{options, rules,
                              request.includes != nullptr ? *request.includes : noIncludes,
                              request.bounds.includeFiles};
  scanComments(text, preprocessing);
  applyRules(text, rules, request.bounds);
  text = translateBlock(text, 0, options.mode, options.transFirst, request.bounds.nesting);
  text.append(statementEnd);
  markers::unmaskAll(text);
  result.text = std::move(text);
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
    runStages(request, result);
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
