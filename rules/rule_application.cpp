#include "rules/rule_application.h"

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "rules/define_order.h"
#include "rules/key_presence.h"
#include "rules/macro_template.h"
#include "rules/rule_action.h"
#include "rules/rule_watch.h"

namespace quorvane {

namespace {

// How many rules in a row may read the whole text without changing it
// before the keys of all rules are looked up at once. One such lookup costs
// about as much as this many plain searches, so the lookups never cost more
// than the searches they replace, and a piece with few rules never pays
// for one.
constexpr int fruitlessRulesBeforeLookup = 64;

// Knows, between two changes of the text, which rules cannot act on it.
class RuleFilter {
 public:
  explicit RuleFilter(const RuleTable& table) : table_(table) {}

  // False only when the rule certainly finds nothing to act on.
  bool mayAct(std::size_t index) const { return !current_ || present_[index]; }

  void textChanged() {
    current_ = false;
    fruitless_ = 0;
  }

  void ruleFoundNothing(std::string_view text, WorkBudget& budget) {
    if (current_ || ++fruitless_ < fruitlessRulesBeforeLookup) return;
    if (!index_) buildIndex();
    budget.chargeScan(text.size());
    present_ = index_->presentIn(text);
    current_ = true;
  }

 private:
  void buildIndex() {
    std::vector<std::optional<std::string>> keys;
    std::vector<std::string_view> views;
    keys.reserve(table_.size());
    for (std::size_t i = 0; i < table_.size(); ++i) keys.push_back(actingKey(table_.at(i)));
    for (const auto& key : keys) views.push_back(key ? std::string_view(*key) : std::string_view());
    index_ = std::make_unique<KeyPresence>(views);
  }

  const RuleTable& table_;
  std::unique_ptr<KeyPresence> index_;
  std::vector<bool> present_;
  bool current_ = false;  // present_ describes the text as it stands
  int fruitless_ = 0;
};

}  // namespace

void applyRules(std::string& text, const RuleTable& rules, WorkBudget& budget,
                DiagnosticContext* diagnostics) {
  RuleFilter filter(rules);
  std::string spare;
  std::vector<bool> acting;
  if (diagnostics != nullptr) {
    acting.assign(rules.size(), false);
    for (std::size_t index = 0; index < rules.size(); ++index) {
      const RewriteRule& rule = rules.at(index);
      if (rule.kind == RuleKind::CStyle) {
        diagnostics->macroNames.emplace_back(macroName(rule.source));
      }
    }
  }
  for (std::size_t index = 0; index < rules.size(); ++index) {
    if (!filter.mayAct(index)) continue;
    bool acted = false;
    if (diagnostics != nullptr) {
      // The watch reads the text while the rule builds the new one beside it.
      RuleWatch watch(text, rules.at(index), *diagnostics);
      acted = applyRule(text, rules.at(index), budget, spare, &watch);
      watch.finish(acted);
      acting[index] = acted;
    } else {
      acted = applyRule(text, rules.at(index), budget, spare);
    }
    if (acted) {
      filter.textChanged();
    } else {
      filter.ruleFoundNothing(text, budget);
    }
  }
  if (diagnostics != nullptr) checkDefineOrder(rules, acting, *diagnostics);
}

}  // namespace quorvane
