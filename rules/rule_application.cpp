#include "rules/rule_application.h"

#include <algorithm>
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

// A table with at least this many rules has the keys of all of them looked
// up in one shared scan before the first rule acts: a piece of code may
// carry hundreds of #define lines of which it uses a few, and asking each
// rule in turn would read the whole text once per rule. One scan costs about
// as much as a few plain searches, so a table of a few rules never pays for
// one.
constexpr std::size_t manyRules = 16;

// Rules whose key was present but that found nothing, after which the keys
// are looked up afresh: a rule that acted may have taken away what a later
// one would have found.
constexpr int staleRulesBeforeLookup = 4;

// Where a rewrite made text in its output: each stretch it made, and each
// place where it removed text, since text that comes together there may
// form a key that was nowhere before. Passes everything on to `next`.
class ChangeRecorder final : public RuleObserver {
 public:
  struct Span {
    std::size_t begin;
    std::size_t end;
  };

  ChangeRecorder(RuleObserver* next, std::size_t joinWithin) : next_(next), join_(joinWithin) {}

  void copied(std::size_t begin, std::size_t end) override {
    written_ += end - begin;
    if (next_ != nullptr) next_->copied(begin, end);
  }
  void made(std::size_t length, std::size_t at, std::size_t replaced) override {
    if (!spans_.empty() && written_ <= spans_.back().end + join_) {
      spans_.back().end = written_ + length;
    } else {
      spans_.push_back({written_, written_ + length});
    }
    written_ += length;
    if (next_ != nullptr) next_->made(length, at, replaced);
  }
  void callLeftAsItIs(std::size_t at, std::size_t length, std::size_t given,
                      std::size_t wanted) override {
    if (next_ != nullptr) next_->callLeftAsItIs(at, length, given, wanted);
  }

  const std::vector<Span>& spans() const { return spans_; }

 private:
  RuleObserver* next_;
  std::size_t join_;
  std::size_t written_ = 0;
  std::vector<Span> spans_;
};

// Knows which rules cannot act on the text as it stands. The keys of the
// rules that ignore case are matched with A-Z folded, the others byte for
// byte, so that a key found present is one its rule finds.
class RuleFilter {
 public:
  RuleFilter(const RuleTable& table, WorkBudget& budget) : table_(table), budget_(budget) {}

  void start(std::string_view text) {
    if (table_.size() >= manyRules) lookUpAll(text);
  }

  // False only when the rule certainly finds nothing to act on.
  bool mayAct(std::size_t index) const { return !current_ || present_[index]; }

  // Whether the rules' changes are to be recorded: only while the keys are
  // kept current.
  bool follows() const { return current_; }
  // How close two changes must lie to be looked at as one: as far as keys
  // reach on both sides, and at least far enough that the list of changes
  // takes a small part of the text's memory.
  std::size_t joinWithin() const { return std::max<std::size_t>(2 * reach(), 256); }

  // The rule acted: keys that were absent can only have come where it made
  // text, so only there, and as far around as a key reaches, are they
  // looked for.
  void acted(std::string_view text, const ChangeRecorder& changes) {
    if (!current_) return;
    const std::size_t around = reach();
    std::vector<std::string_view> windows;
    std::size_t scannedTo = 0;
    for (const ChangeRecorder::Span& span : changes.spans()) {
      const std::size_t from = std::max(scannedTo, span.begin > around ? span.begin - around : 0);
      const std::size_t to = std::min(text.size(), span.end + around);
      if (from >= to) continue;
      windows.push_back(text.substr(from, to - from));
      scannedTo = to;
    }
    markPresentIn(windows);
  }

  void foundNothing(std::string_view text, std::size_t index) {
    if (current_ && present_[index] && ++stale_ >= staleRulesBeforeLookup) lookUpAll(text);
  }

 private:
  void lookUpAll(std::string_view text) {
    if (!exact_) buildIndex();
    present_.assign(table_.size(), false);
    markPresentIn({text});
    current_ = true;
    stale_ = 0;
  }

  void markPresentIn(const std::vector<std::string_view>& texts) {
    for (const Keys* keys : {exact_.get(), folded_.get()}) {
      if (keys->rules.empty()) continue;
      std::vector<bool> marks = keys->presence->newMarks();
      for (std::string_view text : texts) {
        budget_.chargeScan(text.size());
        keys->presence->mark(text, marks);
      }
      std::vector<bool> found(keys->rules.size(), false);
      keys->presence->keysMarked(marks, found);
      for (std::size_t i = 0; i < found.size(); ++i) {
        if (found[i]) present_[keys->rules[i]] = true;
      }
    }
  }

  // The bytes on either side of a change in which a key may begin or end.
  std::size_t reach() const {
    const std::size_t longest =
        std::max(exact_->presence->longestKey(), folded_->presence->longestKey());
    return longest > 0 ? longest - 1 : 0;
  }

  struct Keys {
    std::vector<std::size_t> rules;  // the rule of each key
    std::unique_ptr<KeyPresence> presence;
  };
  void buildIndex() {
    exact_ = std::make_unique<Keys>();
    folded_ = std::make_unique<Keys>();
    std::vector<std::string> texts(table_.size());
    std::vector<std::string_view> exactKeys;
    std::vector<std::string_view> foldedKeys;
    for (std::size_t i = 0; i < table_.size(); ++i) {
      const RewriteRule& rule = table_.at(i);
      const std::optional<std::string> key = actingKey(rule);
      if (!key) continue;
      budget_.chargeScan(key->size());
      texts[i] = *key;
      const bool folds = rule.kind == RuleKind::IgnoreCase;
      (folds ? folded_ : exact_)->rules.push_back(i);
      (folds ? foldedKeys : exactKeys).push_back(texts[i]);
    }
    exact_->presence = std::make_unique<KeyPresence>(exactKeys, LetterCase::Exact);
    folded_->presence = std::make_unique<KeyPresence>(foldedKeys, LetterCase::Folded);
  }

  const RuleTable& table_;
  WorkBudget& budget_;
  std::unique_ptr<Keys> exact_;
  std::unique_ptr<Keys> folded_;
  std::vector<bool> present_;
  bool current_ = false;  // present_ tells every rule that may act on the text as it stands
  int stale_ = 0;
};

}  // namespace

void applyRules(std::string& text, const RuleTable& rules, WorkBudget& budget,
                DiagnosticContext* diagnostics) {
  std::string spare;
  applyRules(text, rules, budget, spare, diagnostics);
}

void applyRules(std::string& text, const RuleTable& rules, WorkBudget& budget, std::string& spare,
                DiagnosticContext* diagnostics) {
  RuleFilter filter(rules, budget);
  filter.start(text);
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
    const RewriteRule& rule = rules.at(index);
    std::optional<RuleWatch> watch;
    // The watch reads the text while the rule builds the new one beside it.
    if (diagnostics != nullptr) watch.emplace(text, rule, *diagnostics);
    RuleObserver* observer = watch ? &*watch : nullptr;
    std::optional<ChangeRecorder> changes;
    if (filter.follows()) observer = &changes.emplace(observer, filter.joinWithin());
    const bool acted = applyRule(text, rule, budget, spare, observer);
    if (watch) {
      watch->finish(acted);
      acting[index] = acted;
    }
    if (acted && changes) {
      filter.acted(text, *changes);
    } else if (!acted) {
      filter.foundNothing(text, index);
    }
  }
  if (diagnostics != nullptr) checkDefineOrder(rules, acting, *diagnostics);
}

}  // namespace quorvane
