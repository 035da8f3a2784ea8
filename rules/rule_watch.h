// What one rule's rewrite does, followed with diagnostics: the places of
// the new text's bytes, the calls of a macro that it leaves as they are, and
// the hits of a #define inside longer words or in other case.
#pragma once

#include <string>
#include <string_view>

#include "base/diagnostic_sink.h"
#include "base/origin_map.h"
#include "rules/rule_observer.h"
#include "rules/rule_table.h"

namespace quorvane {

class RuleWatch final : public RuleObserver {
 public:
  // `text` and `origins` as they stand before the rule acts.
  RuleWatch(std::string_view text, const OriginMap& origins, const RewriteRule& rule,
            DiagnosticSink& sink)
      : text_(text), origins_(origins), rule_(rule), sink_(sink) {}

  void copied(std::size_t begin, std::size_t end) override;
  void made(std::size_t length, std::size_t at, std::size_t replaced) override;
  void callLeftAsItIs(std::size_t at, std::size_t length, std::size_t given,
                      std::size_t wanted) override;

  // Once the rule has acted: the places of its text, and a report of its
  // surprising hits.
  OriginMap takeOrigins() { return std::move(next_); }
  void reportSurprisingHits();

 private:
  // The word around a hit, as the author will recognise it.
  std::string wordAround(std::size_t at, std::size_t length) const;

  static constexpr std::size_t placesNamed = 3;

  std::string_view text_;
  const OriginMap& origins_;
  const RewriteRule& rule_;
  DiagnosticSink& sink_;
  OriginMap next_;
  std::size_t surprisingHits_ = 0;
  std::string places_;
};

}  // namespace quorvane
