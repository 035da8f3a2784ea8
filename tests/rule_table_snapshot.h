// The rule table's contents as plain values, for comparing in tests.
#pragma once

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "rules/rule_table.h"

namespace quorvane::testing {

struct RuleValues {
  std::string source;
  std::string replacement;
  RuleKind kind;
  bool operator==(const RuleValues&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const RuleValues& rule) {
  // The strings go out between quotes without escaping, and the kind as its integer value, so a
  // failed comparison shows fields and not raw bytes.
  return out << "{\"" << rule.source << "\", \"" << rule.replacement << "\", "
             << static_cast<int>(rule.kind) << "}";
}

// Reads the shared `ruleTable` by index, so the result keeps the table's order and two snapshots
// are equal only if their rules stand in the same order.
inline std::vector<RuleValues> rulesInTable() {
  std::vector<RuleValues> rules;
  for (std::size_t i = 0; i < ruleTable.size(); ++i) {
    const RewriteRule& rule = ruleTable.at(i);
    rules.push_back({rule.source, rule.replacement, rule.kind});
  }
  return rules;
}

}  // namespace quorvane::testing
