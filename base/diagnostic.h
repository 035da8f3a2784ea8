// What a translation can tell the author of the code about it: a side
// channel that never changes the text the host receives.
//
// Each diagnostic points at a place in the file its text came from (the
// code, a global code, an included file), also where a rule or macro moved
// that text. Front ends print them (the command-line tool as
// FILE:LINE:COL: warning: message [-Wname]) or show them their own way.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

enum class DiagnosticSeverity : std::uint8_t {
  Warning,  // the text translates, probably not as meant
  Error,    // the host's compiler will reject the text
  Note,     // about the diagnostics themselves: how many of a kind were left out
};

// Every kind of diagnostic. Reporters name one of these, so a misspelt kind
// does not compile; diagnosticKinds gives each its name and text.
enum class DiagnosticId : std::uint8_t {
  UnbalancedParentheses,
  NestingTooDeep,
  OperatorAssignment,
  MissingSemicolon,
  DefinePartialMatch,
  IncludeNotFound,
  IncludeRefused,
  IncludeLimit,
  IncludeLineEnd,
  UnterminatedComment,
  EmptyTranslation,
  UnknownDirective,
  CommentCode,
  MisplacedNotrans,
  MacroArguments,
  MacroParameters,
  GlobalLastLine,
  TranslationFailed,
  DefineComment,
  DefineSemicolon,
  DefineOrder,
  DefineSpacing,
  CommaStatement,
  BuiltinArguments,
  MacroCase,
  ReplacementArrow,
  ZeroByte,
  NonAscii,
};

struct DiagnosticKind {
  DiagnosticId id;
  // What -Wno-<name> silences.
  std::string_view name;
  DiagnosticSeverity severity;
  // What it reports, for the tool's help and the README's table.
  std::string_view about;
  // The fix a report of this kind suggests when it names none of its own;
  // empty where each report finds its own.
  std::string_view hint;
};

// The one table of diagnostic kinds, in the order of DiagnosticId. The
// command line's warning names, its help and the README's table come from it.
inline constexpr std::array<DiagnosticKind, 28> diagnosticKinds = {{
    {DiagnosticId::UnbalancedParentheses, "unbalanced-parentheses", DiagnosticSeverity::Error,
     "a \"(\" that is never closed or a \")\" that closes nothing", ""},
    {DiagnosticId::NestingTooDeep, "nesting-too-deep", DiagnosticSeverity::Error,
     "a block nested deeper than the translator translates",
     "split the expression into statements that use variables"},
    {DiagnosticId::OperatorAssignment, "operator-assignment", DiagnosticSeverity::Warning,
     "\"==\", \"!=\", \"+=\" and the like, which the translator reads as \"=\"", ""},
    {DiagnosticId::MissingSemicolon, "missing-semicolon", DiagnosticSeverity::Warning,
     "a statement that runs on into the next line's statement",
     "end the statement before with \";\""},
    {DiagnosticId::DefinePartialMatch, "define-partial-match", DiagnosticSeverity::Warning,
     "a #define that also acts inside longer words or in other case",
     "a #define acts on every occurrence of its name, in any case; choose a name that stands "
     "nowhere else, such as one in capitals"},
    {DiagnosticId::IncludeNotFound, "include-not-found", DiagnosticSeverity::Warning,
     "an #include whose file is not there", ""},
    {DiagnosticId::IncludeRefused, "include-refused", DiagnosticSeverity::Warning,
     "an #include of a name or file that is never read", ""},
    {DiagnosticId::IncludeLimit, "include-limit", DiagnosticSeverity::Warning,
     "an #include past the bound on files per translation", "does a file include itself?"},
    {DiagnosticId::IncludeLineEnd, "include-line-end", DiagnosticSeverity::Warning,
     "a line comment or directive in an included file, which runs to its end, or an #include "
     "not on its file's last line",
     "in an included file, use block comments, and put a directive only on the file's last "
     "line"},
    {DiagnosticId::UnterminatedComment, "unterminated-comment", DiagnosticSeverity::Warning,
     "a block comment without \"*/\"", "close it with \"*/\""},
    {DiagnosticId::EmptyTranslation, "empty-translation", DiagnosticSeverity::Warning,
     "code that translates to nothing (a box of comments alone draws none)",
     "comments, directives and comment codes all vanish; a statement is missing"},
    {DiagnosticId::UnknownDirective, "unknown-directive", DiagnosticSeverity::Warning,
     "a \"#\" line that is neither #define nor #include", ""},
    {DiagnosticId::CommentCode, "comment-code", DiagnosticSeverity::Warning,
     "a comment code with an unknown key or value, or spaces around \"=\"", ""},
    {DiagnosticId::MisplacedNotrans, "misplaced-notrans", DiagnosticSeverity::Warning,
     "\"//$notrans\" anywhere but at the very start",
     "move it to the start of the code box, before any blank or line"},
    {DiagnosticId::MacroArguments, "macro-arguments", DiagnosticSeverity::Warning,
     "a call of a function-like macro with the wrong number of arguments",
     "the arguments are cut at every \",\" outside parentheses"},
    {DiagnosticId::MacroParameters, "macro-parameters", DiagnosticSeverity::Warning,
     "a function-like macro whose parameter list does not close",
     "the macro's name ends at the first space: write its parameters without spaces, as in "
     "f(a,b)"},
    {DiagnosticId::GlobalLastLine, "global-last-line", DiagnosticSeverity::Warning,
     "a global code whose last line is a directive or comment code",
     "end the global code with a line break"},
    {DiagnosticId::TranslationFailed, "translation-failed", DiagnosticSeverity::Error,
     "a translation that passed its bounds",
     "the code, its rules or its #include files ask for far more text or work than any preset "
     "needs"},
    {DiagnosticId::DefineComment, "define-comment", DiagnosticSeverity::Warning,
     "a comment on a #define line, which becomes part of the #define's text",
     "put the comment on a line of its own, above the #define"},
    {DiagnosticId::DefineSemicolon, "define-semicolon", DiagnosticSeverity::Warning,
     "a #define whose text ends in \";\", used where that \";\" ends the statement early",
     "remove the \";\" from the #define: its line end ends it"},
    {DiagnosticId::DefineOrder, "define-order", DiagnosticSeverity::Warning,
     "a #define whose text uses one defined before it, which stays as it is there", ""},
    {DiagnosticId::DefineSpacing, "define-spacing", DiagnosticSeverity::Warning,
     "a #define with a tab or two spaces where one space belongs, which defines nothing",
     "write #define, one space, the name, one space, the text"},
    {DiagnosticId::CommaStatement, "comma-statement", DiagnosticSeverity::Warning,
     "a \",\" between statements outside parentheses, where \";\" was meant",
     "end each statement with \";\""},
    {DiagnosticId::BuiltinArguments, "builtin-arguments", DiagnosticSeverity::Warning,
     "a call of one of the host's functions with the wrong number of arguments", ""},
    {DiagnosticId::MacroCase, "macro-case", DiagnosticSeverity::Warning,
     "a call of a function-like macro written in another case, which stays an unknown call",
     "a macro's name matches only in the case it was defined in"},
    {DiagnosticId::ReplacementArrow, "replacement-arrow", DiagnosticSeverity::Warning,
     "a _casesens or _cstyle replacement whose byte before \"->\", which is dropped, "
     "is no space",
     "write one space before \"->\": that byte is dropped"},
    {DiagnosticId::ZeroByte, "zero-byte", DiagnosticSeverity::Warning,
     "a zero byte in a code or global code, after which the host sees nothing",
     "remove the zero byte"},
    {DiagnosticId::NonAscii, "non-ascii", DiagnosticSeverity::Warning,
     "bytes 0x80 and above, or a byte-order mark, outside comments", ""},
}};

constexpr bool kindsInOrder() {
  for (std::size_t i = 0; i < diagnosticKinds.size(); ++i) {
    if (static_cast<std::size_t>(diagnosticKinds[i].id) != i) return false;
  }
  return true;
}
static_assert(kindsInOrder(), "diagnosticKinds lists the kinds in the order of DiagnosticId");

constexpr const DiagnosticKind& kindOf(DiagnosticId id) {
  return diagnosticKinds[static_cast<std::size_t>(id)];
}

// The name a kind is known by: "operator-assignment".
constexpr std::string_view diagnosticName(DiagnosticId id) { return kindOf(id).name; }

// The kind with that name, if any.
constexpr std::optional<DiagnosticId> diagnosticNamed(std::string_view name) {
  for (const DiagnosticKind& kind : diagnosticKinds) {
    if (kind.name == name) return kind.id;
  }
  return std::nullopt;
}

struct Diagnostic {
  using Severity = DiagnosticSeverity;
  Severity severity = Severity::Warning;
  DiagnosticId id = DiagnosticId::TranslationFailed;
  // The file the text came from, as the front end named it.
  std::string file;
  int line = 0;    // 1-based
  int column = 0;  // 1-based, in bytes
  std::string message;
  // A short fix, or empty.
  std::string hint;
  // Other places that explain this one, such as the definition of the
  // macro whose expansion holds it: each is shown as a note of its own.
  struct Related {
    std::string file;
    int line = 0;
    int column = 0;
    std::string message;
  };
  std::vector<Related> related;

  std::string_view name() const { return diagnosticName(id); }
};

}  // namespace quorvane
