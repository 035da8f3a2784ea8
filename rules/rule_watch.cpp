/*
 * Follows the rewrite of one rule and turns what it did into history and diagnostics. The
 * constructor opens a layer in the rewrite history, the callbacks add stretches to it and judge
 * hits against the text as it stood before the rule, and finish() closes or drops the layer.
 * Surprising hits and early ends are gathered during the run and reported by finish(), while a
 * macro call left as it is gets reported at once. finish() therefore has to come last.
 */
#include "rules/rule_watch.h"

#include "base/diagnostic_text.h"
#include "base/text_utils.h"
#include "rules/macro_template.h"

namespace quorvane {

namespace {

// The name a rule is known by: a macro's name, or a source.
std::string_view nameOf(const RewriteRule& rule) {
  return rule.kind == RuleKind::CStyle ? macroName(rule.source) : std::string_view(rule.source);
}

}  // namespace

// watchesHits_ is computed from the four flags before it, so it must stay declared after them. A
// rule from a comment code whose source is "+" sets none of them, and its hits then go into the
// history without being looked at.
RuleWatch::RuleWatch(std::string_view text, const RewriteRule& rule, DiagnosticContext& diagnostics)
    : text_(text),
      history_(diagnostics.places),
      rule_(rule),
      sink_(diagnostics.sink),
      startsWord_(!nameOf(rule).empty() && isIdentifierByte(nameOf(rule).front())),
      // A macro's call ends with its ")".
      endsWord_(rule.kind != RuleKind::CStyle && !rule.source.empty() &&
                isIdentifierByte(rule.source.back())),
      watchesCase_(rule.fromDefine && rule.kind == RuleKind::IgnoreCase),
      endsInSemicolon_(rule.fromDefine && trimmed(rule.replacement).ends_with(';')),
      watchesHits_(startsWord_ || endsWord_ || watchesCase_ || endsInSemicolon_) {
  // A macro is named at its name, after "#define ".
  history_.beginRewrite(rule.fromDefine ? clippedCode(nameOf(rule)) : std::string(),
                        Place{rule.definedAt.file, rule.definedAt.offset + 8});
}

// The hits must be in ascending order without overlap, since each copied stretch starts where the
// hit before it ended. With copiedFrom 0, hits at 4 and 10 and 3 bytes replaced, the stretches are
// 0 to 4 and 7 to 10. The text after the last hit is not noted here.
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
  // Counting goes on past the bound so that finish() can tell how many were not named: 5 hits give
  // three words and "and 2 more".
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
  // Both ends stop at the first byte that is not part of an identifier, or after 16 bytes, which
  // keeps a very long word out of the message. In "int climax = 1", a hit on "max" at 7 walks back
  // to 4 and yields "climax".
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

void RuleWatch::noteEarlyEnd(std::size_t at) {
  // Only the first place is kept, and it is looked up here, while the layer is still open;
  // finish() uses the stored place after the layer has been closed or dropped.
  if (earlyEnds_++ == 0) firstEarlyEnd_ = history_.placeOf(at);
}

void RuleWatch::finish(bool acted) {
  if (acted) {
    history_.endRewrite();
  } else {
    history_.dropRewrite();
  }
  // The place of use gets a file name only when it lies in another file than the #define, as the
  // report itself stands at the definition.
  if (earlyEnds_ > 0) {
    std::string where = sink_.lineAndColumn(firstEarlyEnd_);
    if (firstEarlyEnd_.file != rule_.definedAt.file) {
      where = std::string(sink_.fileName(firstEarlyEnd_.file)) + ":" + where;
    }
    sink_.report(DiagnosticId::DefineSemicolon, rule_.definedAt,
                 "the text of #define " + clippedCode(nameOf(rule_)) +
                     " ends in \";\", which ends the statement where it is used at " + where +
                     (earlyEnds_ > 1 ? " and " + std::to_string(earlyEnds_ - 1) + " more places"
                                     : std::string()) +
                     ": what follows the use becomes a statement of its own");
  }
  if (surprisingHits_ == 0) return;
  std::string more;
  if (surprisingHits_ > placesNamed) {
    more = ", and " + std::to_string(surprisingHits_ - placesNamed) + " more";
  }
  // CStyle is tested first, so a macro gets this wording whether or not it came from a #define.
  // Its endsWord_ and watchesCase_ are false, which leaves an identifier byte right before the
  // name as the one way to be surprising.
  if (rule_.kind == RuleKind::CStyle) {
    sink_.report(DiagnosticId::DefinePartialMatch, rule_.definedAt,
                 "the macro " + quotedCode(nameOf(rule_)) +
                     " is also called where its name ends a longer word: " + places_ + more,
                 "a macro's name is found inside longer names too: choose one that ends no "
                 "other name");
  } else if (!rule_.fromDefine) {
    sink_.report(DiagnosticId::DefinePartialMatch, rule_.definedAt,
                 "the replacement of " + quotedCode(rule_.source) +
                     " also acts inside longer words: " + places_ + more,
                 "a replacement acts on every occurrence of its source, inside words too");
  } else {
    sink_.report(DiagnosticId::DefinePartialMatch, rule_.definedAt,
                 "#define " + clippedCode(rule_.source) + " also replaces " +
                     quotedCode(rule_.source) +
                     " inside longer words and in other case: " + places_ + more);
  }
}

}  // namespace quorvane
