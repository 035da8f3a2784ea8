/*
 * Warns about line comments that are, or nearly are, comment codes but will not do what they seem
 * to say. It only reports: the scanner calls it just before applyCommentCode, which does the
 * actual setting, so the two must agree on keys, values and arrows. checkCommentCode sorts a
 * comment by its leading "$" and its first "=", and hands a key and value on to checkKeyAndValue,
 * which judges the key, then the value, then the arrow of a replacement. The place reported is
 * preprocessing.linePlace, which the caller must set first, and preprocessing.diagnostics must not
 * be null.
 */
#include "preprocess/comment_code_checks.h"

#include <string>

#include "base/diagnostic_text.h"
#include "base/text_utils.h"
#include "preprocess/near_miss.h"

namespace quorvane {

namespace {

constexpr std::string_view switchValues = "1, on, yes, 0, no or off";

// Compares exactly, case included, as switchNamed in comment_codes.cpp does: "on" passes and "ON"
// does not. A value added there belongs here and in switchValues too.
bool isSwitchValue(std::string_view value) {
  return value == "1" || value == "on" || value == "yes" || value == "0" || value == "no" ||
         value == "off";
}

bool isReplacementKey(std::string_view key) {
  return key == "nimbrell_replacement" || key == "nimbrell_replacement_casesens" ||
         key == "nimbrell_replacement_pattern" || key == "nimbrell_replacement_cstyle";
}

// Expects a key already in lower case; the callers lower it first.
bool isKnownKey(std::string_view key) {
  return key == "nimbrell_mode" || key == "nimbrell_transfirst" ||
         key == "nimbrell_filtercomments" || isReplacementKey(key);
}

// A value for `key` that is not one it takes: what it takes, or empty when
// the value is fine.
std::string unknownValue(std::string_view key, std::string_view value) {
  if (key == "nimbrell_mode") {
    return modeNamed(value) ? std::string() : "linear, assign, exec or plus";
  }
  if (key == "nimbrell_transfirst" || key == "nimbrell_filtercomments") {
    return isSwitchValue(value) ? std::string() : std::string(switchValues);
  }
  // Replacement keys take any text at this stage; their arrow is looked at later, in
  // checkKeyAndValue.
  return {};
}

void checkKeyAndValue(std::string_view key, std::string_view value, DiagnosticSink& sink,
                      Place at) {
  if (!isKnownKey(key)) {
    // Keys are matched untrimmed, so "//$nimbrell_mode =plus" gives the key "nimbrell_mode ",
    // which matches nothing until it is trimmed.
    if (isKnownKey(trimmed(key))) {
      sink.report(
          DiagnosticId::CommentCode, at,
          "the key " + quotedCode(key) + " has spaces around it, so this comment code does nothing",
          "write //$" + std::string(trimmed(key)) + "=VALUE with no spaces around \"=\"");
      return;
    }
    std::string hint;
    if (const auto near =
            nearMiss(key, {"nimbrell_mode", "nimbrell_transfirst", "nimbrell_filtercomments",
                           "nimbrell_replacement", "nimbrell_replacement_casesens",
                           "nimbrell_replacement_cstyle"})) {
      hint = "did you mean " + std::string(*near) + "?";
    }
    sink.report(DiagnosticId::CommentCode, at,
                "unknown comment code key " + quotedCode(key) + "; the comment does nothing", hint);
    return;
  }
  if (const std::string expected = unknownValue(key, value); !expected.empty()) {
    std::string hint = "the value is everything after \"=\" to the line end, exactly";
    // Trimming is blamed only when it alone would make the value valid.
    if (trimmed(value) != value && unknownValue(key, trimmed(value)).empty()) {
      hint = "remove the spaces around the value";
    } else if (const auto near = nearMiss(trimmed(value), {"linear", "assign", "exec", "plus", "on",
                                                           "off", "yes", "no"})) {
      hint = "did you mean " + std::string(*near) + "? " + hint;
    }
    sink.report(DiagnosticId::CommentCode, at,
                quotedCode(value) + " is no value of " + std::string(key) + " (" + expected +
                    "); the comment does nothing",
                hint);
    return;
  }
  if (isReplacementKey(key)) {
    // The first arrow counts, as in addReplacement. With "ab->c" under
    // nimbrell_replacement_casesens the arrow is at 2 and the byte before it is "b", so the rule
    // replaces "a"; with "ab ->c" only the space is lost, and nothing is reported.
    const std::size_t arrow = value.find("->");
    if (arrow == notFound) {
      sink.report(DiagnosticId::CommentCode, at, "the replacement has no \"->\"; it adds no rule",
                  "write SOURCE->REPLACEMENT");
    } else if (arrow + 2 == value.size()) {
      sink.report(DiagnosticId::CommentCode, at,
                  "nothing follows \"->\"; the replacement adds no rule");
    } else if ((key == "nimbrell_replacement_casesens" || key == "nimbrell_replacement_cstyle") &&
               arrow > 0 && value[arrow - 1] != ' ') {
      // Stored presets may rely on the dropped byte, so it stays dropped.
      sink.report(DiagnosticId::ReplacementArrow, at,
                  "the byte before \"->\" is dropped: this replaces " +
                      quotedCode(value.substr(0, arrow - 1)) + ", not " +
                      quotedCode(value.substr(0, arrow)));
    }
  }
}

}  // namespace

void checkCommentCode(std::string_view comment, Preprocessing& preprocessing) {
  DiagnosticSink& sink = preprocessing.diagnostics->sink;
  const Place at = preprocessing.linePlace;
  if (comment.empty() || comment.front() != '$') {
    // "// $nimbrell_mode=plus" looks like a comment code and is none. Most
    // comments are prose, which begins with no "$".
    const std::string_view text = trimmed(comment);
    if (text.empty() || text.front() != '$') return;
    // Ten bytes are enough for the longest prefixes compared, "$nimbrell_" and "$doautocli", so a
    // long comment is not lowered whole.
    const std::string lead = lowerAscii(text.substr(0, 10));
    if (lead.starts_with("$nimbrell_") || lead.starts_with("$notrans") ||
        lead.starts_with("$doautocli")) {
      sink.report(DiagnosticId::CommentCode, at,
                  "a space between \"//\" and \"$\" makes this an ordinary comment",
                  "write //$ with nothing between");
    }
    return;
  }
  const std::size_t equals = comment.find('=');
  if (equals == notFound) {
    const std::string word = lowerAscii(comment);
    // The one code that works without "=", and only as the entire comment.
    if (word == "$doautoclipboard") return;
    if (word.starts_with("$notrans")) {
      sink.report(DiagnosticId::MisplacedNotrans, at,
                  "\"//$notrans\" here is an ordinary comment: it leaves a code box "
                  "untranslated only as its very first bytes");
      return;
    }
    sink.report(
        DiagnosticId::CommentCode, at,
        "the comment code " + quotedCode(comment.substr(1)) + " has no \"=\"; it does nothing",
        isKnownKey(word.substr(1)) ? "write //" + std::string(comment) + "=VALUE" : std::string());
    return;
  }
  // The "$" is at 0, so equals is at least 1 and the length cannot wrap. For "$nimbrell_mode=plus"
  // equals is 14, giving the 13-byte key and "plus"; later "=" signs stay in the value.
  checkKeyAndValue(lowerAscii(comment.substr(1, equals - 1)), comment.substr(equals + 1), sink, at);
}

}  // namespace quorvane
