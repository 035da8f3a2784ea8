// What preprocessing leaves behind (the text, the options, the rule table)
// as plain values, for comparing in tests.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "base/bounds.h"
#include "base/include_source.h"
#include "base/work_budget.h"
#include "preprocess/comment_scanner.h"
#include "rules/rule_table.h"

namespace quorvane::testing {

struct RuleValues {
  std::string source;
  std::string replacement;
  RuleKind kind;
  bool operator==(const RuleValues&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const RuleValues& rule) {
  return out << "{\"" << rule.source << "\", \"" << rule.replacement << "\", "
             << static_cast<int>(rule.kind) << "}";
}

inline std::vector<RuleValues> rulesIn(const RuleTable& table) {
  std::vector<RuleValues> rules;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const RewriteRule& rule = table.at(i);
    rules.push_back({rule.source, rule.replacement, rule.kind});
  }
  return rules;
}

// The preprocessing of one translation, with fresh options, an empty rule
// table and the usual bound on included files.
struct PreprocessingFor {
  explicit PreprocessingFor(IncludeSource& includes)
      : context{options, rules, includes, TranslationBounds{}.includeFiles, budget} {}
  PreprocessingFor() : PreprocessingFor(none) {}

  TranslationOptions options;
  RuleTable rules;
  NoIncludes none;
  WorkBudget budget{TranslationBounds{}};
  Preprocessing context;
};

struct ScanResult {
  std::string text;
  TranslationOptions options;
  std::vector<RuleValues> rules;
};

// Scans `text` as a translation would, #include reading from `includes`.
inline ScanResult scan(std::string text, IncludeSource& includes) {
  PreprocessingFor preprocessing(includes);
  scanComments(text, preprocessing.context);
  return {text, preprocessing.options, rulesIn(preprocessing.rules)};
}

inline ScanResult scan(std::string text) {
  NoIncludes none;
  return scan(std::move(text), none);
}

}  // namespace quorvane::testing
