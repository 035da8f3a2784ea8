// What one rule's rewrite does, followed with diagnostics: the stretches it
// builds its text from (a layer of the rewrite history), the calls of a
// macro that it leaves as they are, and the hits of a #define inside longer
// words or in other case.
#pragma once

#include <string>
#include <string_view>

#include "base/diagnostic_sink.h"
#include "rules/rewrite_history.h"
#include "rules/rule_observer.h"
#include "rules/rule_table.h"

namespace quorvane {

class RuleWatch final : public RuleObserver {
 public:
  // `text` as it stands before the rule acts; `history` knows its places.
  RuleWatch(std::string_view text, RewriteHistory& history, const RewriteRule& rule,
            DiagnosticSink& sink);

  void copied(std::size_t begin, std::size_t end) override;
  void made(std::size_t length, std::size_t at, std::size_t replaced) override;
  void callLeftAsItIs(std::size_t at, std::size_t length, std::size_t given,
                      std::size_t wanted) override;

  // Once the rule has run: its rewrite joins the history if it acted, and
  // its surprising hits are reported.
  void finish(bool acted);

 private:
  // The word around a hit, as the author will recognise it.
  std::string wordAround(std::size_t at, std::size_t length) const;

  static constexpr std::size_t placesNamed = 3;

  std::string_view text_;
  RewriteHistory& history_;
  const RewriteRule& rule_;
  DiagnosticSink& sink_;
  std::size_t surprisingHits_ = 0;
  std::string places_;
};

}  // namespace quorvane
