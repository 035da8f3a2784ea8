#include "rules/rule_application.h"

#include "rules/macro_expansion.h"
#include "rules/plain_replacement.h"
#include "rules/rule_table.h"

namespace quorvane {

void applyRules(std::string& text) {
  for (std::size_t index = 0; index < ruleTable.size(); ++index) {
    const RewriteRule& rule = ruleTable.at(index);
    switch (rule.kind) {
      case RuleKind::CaseSensitive:
        replaceExactly(text, rule.source, rule.replacement);
        break;
      case RuleKind::IgnoreCase:
        replaceIgnoringCase(text, rule.source, rule.replacement);
        break;
      case RuleKind::CStyle:
        expandMacroCalls(text, rule.source, rule.replacement);
        break;
      case RuleKind::Pattern:
        // Stored so that code written with it still translates; no
        // matching of its own is defined, so the text stays as it is.
        break;
      default:
        break;
    }
  }
}

}  // namespace quorvane
