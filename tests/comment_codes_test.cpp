/*
 * Hands the text of line comments to applyCommentCode and checks what it changes in the
 * translation options and the rule table. Most cases are written as they stand in code, and the
 * two slashes are cut off before the call, since the function expects the text after them. Each
 * case starts from fresh objects, so no setting or rule carries over from one comment to the next.
 * Near misses matter as much as hits: a comment that is not in the exact form must leave
 * everything as it was.
 */
#include "preprocess/comment_codes.h"

#include <optional>

#include <gtest/gtest.h>

#include "scan_results.h"

namespace quorvane {
namespace {

using testing::rulesIn;
using testing::RuleValues;
using K = RuleKind;
using M = TranslationMode;

// An empty mode means that the comment is ignored, so the options keep the mode they started with.
struct ModeCase {
  std::string comment;  // the line comment as written, "//" included
  std::optional<M> mode;
};

// Options start from values no comment below sets by accident.
TranslationOptions applied(const std::string& lineComment, bool startOn) {
  // Both switches start at startOn, so a caller can pick the opposite of what a comment should set
  // and see the change.
  TranslationOptions options;
  options.mode = M::Exec;
  options.transFirst = startOn;
  options.filterComments = startOn;
  RuleTable rules;
  applyCommentCode(options, rules, std::string_view(lineComment).substr(2));
  return options;
}

TEST(CommentCodes, SetTheOptionsOfTheTranslation) {
  // The key is read in any letter case but the value only in lower case: "$NIMBRELL_Mode=plus"
  // works and "=Plus" does not. Blanks around "=" or after the value also make the comment void,
  // and "$" must come right after the two slashes, so a third slash or a blank hides it.
  const ModeCase cases[] = {
      {"//$nimbrell_mode=linear", M::Linear},
      {"//$nimbrell_mode=assign", M::Assign},
      {"//$nimbrell_mode=plus", M::Plus},
      {"//$NIMBRELL_Mode=plus", M::Plus},
      {"//$nimbrell_mode=Plus", {}},
      {"//$nimbrell_mode = plus", {}},
      {"//$nimbrell_mode=exec // default", {}},
      {"//$nimbrell_mode=linear ", {}},
      {"// $nimbrell_mode=linear", {}},
      {"///$nimbrell_mode=linear", {}},
      {"//$nimbrell_mode", {}},
      {"//$nimbrell_mod=linear", {}},
      {"//", {}},
      {"//$", {}},
      {"//$=", {}},
  };
  for (const ModeCase& c : cases) {
    const TranslationOptions options = applied(c.comment, false);
    EXPECT_EQ(options.mode, c.mode.value_or(M::Exec)) << c.comment;
    EXPECT_FALSE(options.transFirst) << c.comment;
    EXPECT_FALSE(options.filterComments) << c.comment;
  }
  // The helper starts in Exec, where a comment that sets Exec looks the same as one that is
  // ignored. Starting from Linear tells them apart.
  TranslationOptions linear;
  linear.mode = M::Linear;
  RuleTable rules;
  applyCommentCode(linear, rules, "$nimbrell_mode=exec");
  EXPECT_EQ(linear.mode, M::Exec);
}

TEST(CommentCodes, SwitchesTakeSixValues) {
  for (const std::string key :
       {"nimbrell_transfirst", "NIMBRELL_TransFirst", "nimbrell_filtercomments"}) {
    // Two of the keys are spellings of one switch. The checks below cover both switches, so that a
    // key which also changed the other one would be noticed.
    const bool isTransFirst = key != "nimbrell_filtercomments";
    for (const std::string value : {"1", "on", "yes"}) {
      const TranslationOptions options = applied("//$" + key + "=" + value, false);
      EXPECT_EQ(options.transFirst, isTransFirst) << key << "=" << value;
      EXPECT_EQ(options.filterComments, !isTransFirst) << key << "=" << value;
    }
    for (const std::string value : {"0", "no", "off"}) {
      const TranslationOptions options = applied("//$" + key + "=" + value, true);
      EXPECT_EQ(options.transFirst, !isTransFirst) << key << "=" << value;
      EXPECT_EQ(options.filterComments, isTransFirst) << key << "=" << value;
    }
    // Values outside the six leave both switches alone. Each is tried from off and from on,
    // because from a single start an ignored value could not be told from one that sets that same
    // state.
    for (const std::string value : {"ON", "true", "", " 1", "2"}) {
      for (bool start : {false, true}) {
        const TranslationOptions options = applied("//$" + key + "=" + value, start);
        EXPECT_EQ(options.transFirst, start) << key << "=" << value;
        EXPECT_EQ(options.filterComments, start) << key << "=" << value;
      }
    }
  }
}

TEST(CommentCodes, ReplacementOptionsAddRules) {
  struct Case {
    std::string comment;
    std::vector<RuleValues> rules;
  };
  // The first "=" ends the key and the first "->" after it splits the rest, so "a->b->c" becomes
  // "a" and "b->c". The plain key keeps blanks around the arrow. The other three drop the one
  // character before it, whatever it is: "PI ->" gives "PI", but "PI->" gives "P" and "a->" gives
  // an empty source. An empty source still makes a rule, while an empty replacement makes none.
  const Case cases[] = {
      {"//$nimbrell_replacement=pi->3.14159", {{"pi", "3.14159", K::IgnoreCase}}},
      {"//$nimbrell_replacement=pi -> 3.14159", {{"pi ", " 3.14159", K::IgnoreCase}}},
      {"//$nimbrell_replacement=a->b->c", {{"a", "b->c", K::IgnoreCase}}},
      {"//$nimbrell_replacement=a=b->c", {{"a=b", "c", K::IgnoreCase}}},
      {"//$NIMBRELL_Replacement=X->y", {{"X", "y", K::IgnoreCase}}},
      {"//$nimbrell_replacement_casesens=PI ->3.14159", {{"PI", "3.14159", K::CaseSensitive}}},
      {"//$nimbrell_replacement_casesens=PI->3.14159", {{"P", "3.14159", K::CaseSensitive}}},
      {"//$nimbrell_replacement_cstyle=sq(v) ->(v)*(v)", {{"sq(v)", "(v)*(v)", K::CStyle}}},
      {"//$nimbrell_replacement_pattern=x ->y", {{"x", "y", K::Pattern}}},
      // An empty source, whichever key.
      {"//$nimbrell_replacement=->x", {{"", "x", K::IgnoreCase}}},
      {"//$nimbrell_replacement_casesens=a->x", {{"", "x", K::CaseSensitive}}},
      {"//$nimbrell_replacement_casesens=->x", {{"", "x", K::CaseSensitive}}},
      {"//$nimbrell_replacement_pattern=->x", {{"", "x", K::Pattern}}},
      {"//$nimbrell_replacement_cstyle=->x", {{"", "x", K::CStyle}}},
      // No rule: nothing after the arrow, or no arrow at all.
      {"//$nimbrell_replacement=pi->", {}},
      {"//$nimbrell_replacement_cstyle=f(a) ->", {}},
      {"//$nimbrell_replacement=pi", {}},
      {"//$nimbrell_replacement_casesens=a-b", {}},
      {"//$nimbrell_replacement=", {}},
      {"//$nimbrell_replacement_casesens=", {}},
      {"//$nimbrell_replacement_other=a->b", {}},
      {"//$nimbrell_replacement =a->b", {}},
  };
  for (const Case& c : cases) {
    TranslationOptions options;
    RuleTable rules;
    applyCommentCode(options, rules, std::string_view(c.comment).substr(2));
    EXPECT_EQ(rulesIn(rules), c.rules) << c.comment;
  }
}

TEST(CommentCodes, AutoClipboardIsTheWholeCommentInAnyCase) {
  // These comments are given without their slashes, so they go to the function uncut. One trailing
  // blank or a "=1" is enough for the request to be ignored.
  const std::pair<std::string, bool> cases[] = {
      {"$doautoclipboard", true},    {"$DoAutoClipboard", true}, {"$doautoclipboard ", false},
      {"$doautoclipboard=1", false}, {"doautoclipboard", false},
  };
  for (const auto& [comment, requested] : cases) {
    TranslationOptions options;
    RuleTable rules;
    applyCommentCode(options, rules, comment);
    EXPECT_EQ(options.autoClipboardRequested, requested) << comment;
  }
}

}  // namespace
}  // namespace quorvane
