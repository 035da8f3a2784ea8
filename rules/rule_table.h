// The rewrite rules of one translation, filled while its code is
// preprocessed and applied to the text right after.
//
// Each translation owns its table: the rules of one piece never act on
// another, and two translations never share one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/origin_map.h"
#include "base/work_budget.h"

namespace quorvane {

// How a rule is applied. The values are fixed: comment codes and #define
// lines choose them, and the table accepts any value.
enum class RuleKind : std::int32_t {
  CaseSensitive = 0,  // every byte-exact occurrence of the source is replaced
  IgnoreCase = 1,     // the same, with ASCII letters matched in either case
  Pattern = 2,        // stored; application passes over it
  CStyle = 3,         // the source is a macro head NAME(params), expanded per call
};

struct RewriteRule {
  std::string source;
  std::string replacement;
  RuleKind kind;
  // Where the rule was written (known with diagnostics only), and whether by
  // a #define rather than a comment code.
  Place definedAt = {};
  bool fromDefine = false;
};

// Rules in the order of addition. Rules are only appended, never changed,
// sorted or removed one by one.
//
// A table made for a translation's budget is bounded: each rule added is
// charged as an item, the table holds at most TranslationBounds::rules
// rules, and its texts count against the text size bound as one text; an
// addition past either throws BoundExceeded, and nothing is added. A file
// that includes itself 64 times can otherwise write millions of #define
// lines.
class RuleTable {
 public:
  RuleTable() = default;
  explicit RuleTable(WorkBudget& budget) : budget_(&budget) {}

  // Appends a rule holding copies of both texts.
  void add(std::string_view source, std::string_view replacement, RuleKind kind,
           Place definedAt = {}, bool fromDefine = false) {
    const std::size_t bytes = sizeof(RewriteRule) + source.size() + replacement.size();
    if (budget_ != nullptr) {
      budget_->chargeItem();
      if (rules_.size() >= budget_->bounds().rules) throw BoundExceeded("rule bound reached");
      budget_->checkGrowth(bytes_, bytes);
    }
    rules_.push_back(
        RewriteRule{std::string(source), std::string(replacement), kind, definedAt, fromDefine});
    bytes_ += bytes;
  }
  std::size_t size() const { return rules_.size(); }
  const RewriteRule& at(std::size_t index) const { return rules_[index]; }

 private:
  std::vector<RewriteRule> rules_;
  WorkBudget* budget_ = nullptr;  // none: unbounded
  std::size_t bytes_ = 0;         // the rules and their texts
};

}  // namespace quorvane
