#include "rules/rule_watch.h"

#include "base/diagnostic_text.h"
#include "rules/macro_template.h"

namespace quorvane {

RuleWatch::RuleWatch(std::string_view text, const RewriteRule& rule, DiagnosticContext& diagnostics)
    : text_(text),
      history_(diagnostics.places),
      rule_(rule),
      sink_(diagnostics.sink),
      watchesHits_(rule.fromDefine && rule.kind == RuleKind::IgnoreCase) {
  history_.beginRewrite();
}

void RuleWatch::replacedAt(std::size_t copiedFrom, const std::size_t* hits, std::size_t count,
                           std::size_t madeLength, std::size_t replaced) {
  for (std::size_t i = 0; i < count; ++i) {
    // As copied() and made() for the hit, in one step.
    history_.replaced(copiedFrom, hits[i], madeLength);
    if (watchesHits_) lookAtHit(hits[i], replaced);
    copiedFrom = hits[i] + replaced;
  }
}

void RuleWatch::noteSurprisingHit(std::size_t at, std::size_t replaced) {
  if (++surprisingHits_ > placesNamed) return;
  if (!places_.empty()) places_ += ", ";
  places_ += quotedCode(wordAround(at, replaced));
  // Past the history's bound the words are named without their places.
  if (!history_.followsPlaces()) return;
  const Place place = history_.placeOf(at);
  places_ += " at ";
  if (place.file != rule_.definedAt.file) places_ += std::string(sink_.fileName(place.file)) + ":";
  places_ += sink_.lineAndColumn(place);
}

std::string RuleWatch::wordAround(std::size_t at, std::size_t length) const {
  constexpr std::size_t reach = 16;
  std::size_t begin = at;
  while (begin > 0 && at - begin < reach && isIdentifierByte(text_[begin - 1])) --begin;
  std::size_t end = at + length;
  while (end < text_.size() && end - at < length + reach && isIdentifierByte(text_[end])) ++end;
  return std::string(text_.substr(begin, end - begin));
}

void RuleWatch::callLeftAsItIs(std::size_t at, std::size_t /*length*/, std::size_t given,
                               std::size_t wanted) {
  // Every call of every macro may be one: past the bound, only counted.
  if (!sink_.keeps(DiagnosticId::MacroArguments)) return;
  const std::string name = quotedCode(macroName(rule_.source));
  sink_.report(DiagnosticId::MacroArguments, history_.placeOf(at),
               "this call of the macro " + name + " has " + std::to_string(given) +
                   (given == 1 ? " argument" : " arguments") + " where it takes " +
                   std::to_string(wanted) + ", so it stays as it is");
}

void RuleWatch::finish(bool acted) {
  if (acted) {
    history_.endRewrite();
  } else {
    history_.dropRewrite();
  }
  if (surprisingHits_ == 0) return;
  std::string more;
  if (surprisingHits_ > placesNamed) {
    more = ", and " + std::to_string(surprisingHits_ - placesNamed) + " more";
  }
  sink_.report(DiagnosticId::DefinePartialMatch, rule_.definedAt,
               "#define " + clippedCode(rule_.source) + " also replaces " +
                   quotedCode(rule_.source) + " inside longer words and in other case: " + places_ +
                   more);
}

}  // namespace quorvane
