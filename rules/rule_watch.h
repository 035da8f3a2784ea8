// What one rule's rewrite does, followed with diagnostics: the stretches it
// builds its text from (a layer of the rewrite history), the calls of a
// macro that it leaves as they are, and the hits of a #define inside longer
// words or in other case.
#pragma once

#include <string>
#include <string_view>

#include "base/diagnostic_context.h"
#include "rules/macro_template.h"
#include "rules/rule_observer.h"
#include "rules/rule_table.h"

namespace quorvane {

class RuleWatch final : public RuleObserver {
 public:
  // `text` as it stands before the rule acts; the diagnostics' places know
  // where its bytes came from.
  RuleWatch(std::string_view text, const RewriteRule& rule, DiagnosticContext& diagnostics);

  // A rewrite calls these for every hit, so they are kept inline (macro
  // expansion calls them through a RuleWatch, which is final).
  void copied(std::size_t begin, std::size_t end) override { history_.copied(begin, end); }
  void made(std::size_t length, std::size_t at, std::size_t replaced) override {
    history_.made(length, at);
    // A macro's expansion is made in pieces, all for the same call.
    if (watchesHits_ && at + 1 != lastHitEnd_) lookAtHit(at, replaced);
  }
  void replacedAt(std::size_t copiedFrom, const std::size_t* hits, std::size_t count,
                  std::size_t madeLength, std::size_t replaced) override;
  void callLeftAsItIs(std::size_t at, std::size_t length, std::size_t given,
                      std::size_t wanted) override;

  // Once the rule has run: its rewrite joins the history if it acted, and
  // its surprising hits are reported.
  void finish(bool acted);

 private:
  // A hit: surprising inside a longer word, or for a #define in other
  // case; a #define whose text ends in ";" bites where its use goes on.
  void lookAtHit(std::size_t at, std::size_t replaced) {
    lastHitEnd_ = at + 1;
    const std::size_t end = at + replaced;
    const bool insideWord = (startsWord_ && at > 0 && isIdentifierByte(text_[at - 1])) ||
                            (endsWord_ && end < text_.size() && isIdentifierByte(text_[end]));
    if (insideWord || (watchesCase_ && !asWritten(at, replaced))) {
      noteSurprisingHit(at, replaced);
    }
    if (endsInSemicolon_ && goesOnAfter(end)) noteEarlyEnd(at);
  }
  // Whether the statement goes on after a use that ends in ";": anything
  // but a ";", "," or ")" or the line's end follows on its line.
  bool goesOnAfter(std::size_t end) const {
    while (end < text_.size() && (text_[end] == ' ' || text_[end] == '\t')) ++end;
    if (end == text_.size()) return false;
    const char next = text_[end];
    return next != ';' && next != ',' && next != ')' && next != '\r' && next != '\n';
  }
  void noteEarlyEnd(std::size_t at);
  // Whether the hit is the rule's source byte for byte.
  bool asWritten(std::size_t at, std::size_t replaced) const {
    if (replaced != rule_.source.size()) return false;
    for (std::size_t k = 0; k < replaced; ++k) {
      if (text_[at + k] != rule_.source[k]) return false;
    }
    return true;
  }
  void noteSurprisingHit(std::size_t at, std::size_t replaced);
  // The word around a hit, as the author will recognise it.
  std::string wordAround(std::size_t at, std::size_t length) const;

  static constexpr std::size_t placesNamed = 3;

  std::string_view text_;
  RewriteHistory& history_;
  const RewriteRule& rule_;
  DiagnosticSink& sink_;
  // Every rule's hits are looked at inside words (where its source begins
  // or ends with an identifier byte), a #define's also for their case.
  bool startsWord_;
  bool endsWord_;
  bool watchesCase_;
  bool endsInSemicolon_;
  bool watchesHits_;
  std::size_t lastHitEnd_ = 0;  // one past the last hit looked at
  std::size_t surprisingHits_ = 0;
  std::string places_;
  std::size_t earlyEnds_ = 0;
  Place firstEarlyEnd_;
};

}  // namespace quorvane
