// What preprocessing leaves behind (the text, the options, the rule table)
// as plain values, for comparing in tests.
#pragma once

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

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

inline std::vector<RuleValues> rulesInTable() {
  std::vector<RuleValues> rules;
  for (std::size_t i = 0; i < ruleTable.size(); ++i) {
    const RewriteRule& rule = ruleTable.at(i);
    rules.push_back({rule.source, rule.replacement, rule.kind});
  }
  return rules;
}

struct ScanResult {
  std::string text;
  TranslationOptions options;
  std::vector<RuleValues> rules;
};

// Scans `text` as a translation would: with an empty rule table and fresh
// options.
inline ScanResult scan(std::string text) {
  clearRules();
  TranslationOptions options;
  scanComments(options, text);
  return {text, options, rulesInTable()};
}

}  // namespace quorvane::testing
