#include "rules/rule_action.h"

#include "rules/macro_expansion.h"
#include "rules/plain_replacement.h"

namespace quorvane {

bool applyRule(std::string& text, const RewriteRule& rule, WorkBudget& budget, std::string& spare,
               RuleObserver* observer) {
  switch (rule.kind) {
    case RuleKind::CaseSensitive:
      if (rule.source.empty()) return false;
      budget.chargeScan(text.size());
      return replaceExactly(text, rule.source, rule.replacement, budget, spare, observer);
    case RuleKind::IgnoreCase:
      if (rule.source.empty()) return false;
      budget.chargeScan(text.size());
      return replaceIgnoringCase(text, rule.source, rule.replacement, budget, spare, observer);
    case RuleKind::CStyle:
      return expandMacroCalls(text, rule.source, rule.replacement, budget, spare, observer);
    case RuleKind::Pattern:
      // Stored so that code written with it still translates; no matching
      // of its own is defined, so the text stays as it is.
      return false;
  }
  return false;  // a kind the table was given but no rule is made of
}

std::optional<std::string> actingKey(const RewriteRule& rule) {
  switch (rule.kind) {
    case RuleKind::CaseSensitive:
    case RuleKind::IgnoreCase:
      if (rule.source.empty()) return std::nullopt;
      return rule.source;
    case RuleKind::CStyle: return rule.source.substr(0, rule.source.find('(')) + "(";
    case RuleKind::Pattern: return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace quorvane
