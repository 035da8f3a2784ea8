/*
 * Thin wrappers that pass clearing and adding on to ruleTable.
 */
#include "rules/rule_table.h"

namespace quorvane {

void clearRules() { ruleTable.clear(); }

void addRule(std::string_view source, std::string_view replacement, RuleKind kind) {
  ruleTable.add(source, replacement, kind);
}

}  // namespace quorvane
