// What a translation can tell the author of the code about it: a side
// channel that never changes the text the host receives.
//
// Each diagnostic points at a place in the file its text came from (the
// code, a global code, an included file), also where a rule or macro moved
// that text. Front ends print them (the command-line tool as
// FILE:LINE:COL: warning: message [-Wname]) or show them their own way.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace quorvane {

struct Diagnostic {
  enum class Severity {
    Warning,  // the text translates, probably not as meant
    Error,    // the host's compiler will reject the text
  };
  Severity severity = Severity::Warning;
  // One of diagnosticNames: what -Wno-<name> silences.
  std::string name;
  // The file the text came from, as the front end named it.
  std::string file;
  int line = 0;    // 1-based
  int column = 0;  // 1-based, in bytes
  std::string message;
  // A short fix, or empty.
  std::string hint;
};

struct DiagnosticName {
  std::string_view name;
  std::string_view about;
};

// Every name a diagnostic can have, with what it is about.
inline constexpr std::array<DiagnosticName, 18> diagnosticNames = {{
    {"unbalanced-parentheses", "a \"(\" that is never closed or a \")\" that closes nothing"},
    {"nesting-too-deep", "a block nested deeper than the translator translates"},
    {"operator-assignment",
     "\"==\", \"!=\", \"+=\" and the like, which the translator reads as \"=\""},
    {"missing-semicolon", "a statement that runs on into the next line's statement"},
    {"define-partial-match", "a #define that also acts inside longer words or in other case"},
    {"include-not-found", "an #include whose file is not there"},
    {"include-refused", "an #include of a name or file that is never read"},
    {"include-limit", "an #include past the bound on files per translation"},
    {"include-line-end",
     "a line comment or directive in an included file, which runs to "
     "its end, or an #include not on its file's last line"},
    {"unterminated-comment", "a block comment without \"*/\""},
    {"empty-translation", "code that translates to nothing"},
    {"unknown-directive", "a \"#\" line that is neither #define nor #include"},
    {"comment-code", "a comment code with an unknown key or value, or spaces around \"=\""},
    {"misplaced-notrans", "\"//$notrans\" anywhere but at the very start"},
    {"macro-arguments", "a call of a function-like macro with the wrong number of arguments"},
    {"macro-parameters", "a function-like macro whose parameter list does not close"},
    {"global-last-line", "a global code whose last line is a directive or comment code"},
    {"translation-failed", "a translation that passed its bounds"},
}};

}  // namespace quorvane
