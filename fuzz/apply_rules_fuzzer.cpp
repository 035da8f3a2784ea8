// applyRules with the rules taken from the input. The input is fields parted
// by zero bytes: the text first, then one rule per field, whose first byte is
// the rule's kind (any value, as the table accepts any) and whose rest is the
// source, a 0x01 byte and the replacement.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/work_budget.h"
#include "fuzz/fuzz_bounds.h"
#include "fuzz/fuzz_check.h"
#include "rules/rule_application.h"
#include "rules/rule_table.h"

using namespace quorvane;

namespace {

void addRuleFrom(RuleTable& rules, std::string_view field) {
  if (field.empty()) return;
  const auto kind = static_cast<RuleKind>(static_cast<std::int8_t>(field[0]));
  field.remove_prefix(1);
  const std::size_t arrow = field.find('\x01');
  if (arrow == std::string_view::npos) {
    rules.add(field, "", kind);
  } else {
    rules.add(field.substr(0, arrow), field.substr(arrow + 1), kind);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t end = input.find('\0');
  std::string text(input.substr(0, end));
  RuleTable rules;
  while (end != std::string_view::npos) {
    const std::size_t start = end + 1;
    end = input.find('\0', start);
    addRuleFrom(rules, input.substr(start, end == std::string_view::npos ? end : end - start));
  }
  const std::size_t ruleCount = rules.size();

  WorkBudget budget(fuzzBounds());
  try {
    applyRules(text, rules, budget);
    QUORVANE_FUZZ_CHECK(text.size() <= budget.bounds().textSize);
  } catch (const BoundExceeded&) {
    // The rewrite would have passed a bound; the pipeline reports that.
  }
  QUORVANE_FUZZ_CHECK(rules.size() == ruleCount);
  return 0;
}
