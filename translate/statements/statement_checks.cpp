#include "translate/statements/statement_checks.h"

#include <array>
#include <string>
#include <vector>

#include "base/text_utils.h"
#include "translate/statements/call_checks.h"
#include "translate/statements/checked_positions.h"

namespace quorvane {

namespace {

// The last byte of an operand: what a statement can end with.
bool endsOperand(char byte) { return isIdentifierByte(byte) || byte == ')' || byte == ']'; }

constexpr auto operatorBytes = [] {
  std::array<bool, 256> table{};
  for (unsigned char byte : std::string_view("!<>+-*/%&|^")) table[byte] = true;
  return table;
}();

bool isOperatorByte(char byte) { return operatorBytes[static_cast<unsigned char>(byte)]; }

// How far a look past a line end goes: a name, one index or argument list,
// and the "=" after them.
constexpr std::size_t lookAhead = 256;
// Unbalanced parentheses named one by one, before a summary.
constexpr int bracketsNamed = 5;

class StatementChecker {
 public:
  StatementChecker(std::string_view text, int nestingBound, DiagnosticContext& diagnostics)
      : text_(text),
        diagnostics_(diagnostics),
        nestingBound_(nestingBound),
        sink_(diagnostics.sink),
        calls_(text, diagnostics) {}

  void run() {
    CheckedPositions positions(text_);
    for (std::size_t i = positions.next(); i < text_.size(); i = positions.next()) {
      if (passesOverDeepText(i)) continue;
      switch (text_[i]) {
        // Where the statement at the current level begins: after ";", after
        // "," inside a group, after the "(" that opens a group; a ")"
        // returns to the level around.
        case '(':
          opens_.push_back(i);
          starts_.push_back(i + 1);
          if (static_cast<int>(opens_.size()) == nestingBound_ + 1) tooDeep(i);
          calls_.opened(i);
          break;
        case ')':
          close(opens_, i, closesNothing);
          if (starts_.size() > 1) starts_.pop_back();
          calls_.closed(i);
          break;
        case '[':
          bracketOpens_.push_back(i);
          calls_.opened(i);
          break;
        case ']':
          close(bracketOpens_, i, bracketClosesNothing);
          calls_.closed(i);
          break;
        case '=': equals(i); break;
        case ';':
          starts_.back() = i + 1;
          calls_.semicolon();
          break;
        case ',':
          if (starts_.size() > 1) {
            starts_.back() = i + 1;
          } else if (bracketOpens_.empty()) {
            report(DiagnosticId::CommaStatement, i,
                   "this \",\" outside parentheses ends no statement: the translator reads the "
                   "statements around it as one");
          }
          calls_.comma();
          break;
        default:
          if (static_cast<unsigned char>(text_[i]) >= 0x80) {
            nonAscii(i);
          } else {
            // A word right after blanks may begin a statement.
            word(i);
          }
          break;
      }
    }
    unclosed(opens_, neverClosed);
    unclosed(bracketOpens_, bracketNeverClosed);
    unbalanced_ += static_cast<int>(deepParentheses_ + deepBrackets_);
    calls_.finish(unbalanced_ == 0);
  }

 private:
  // What the host receives for a parenthesis or bracket that does not
  // pair: a "(" or ")" makes its block a BRACKETS marker; a "[" or "]" is
  // no bracket to the translator and reaches the host as a "(" or ")".
  static constexpr std::string_view closesNothing =
      "this \")\" closes nothing: the block around it reaches the host as a BRACKETS error";
  static constexpr std::string_view neverClosed =
      "this \"(\" is never closed: the block around it reaches the host as a BRACKETS error";
  static constexpr std::string_view bracketClosesNothing =
      "this \"]\" closes nothing: it reaches the host as a \")\" that closes nothing";
  static constexpr std::string_view bracketNeverClosed =
      "this \"[\" is never closed: it reaches the host as a \"(\" that nothing closes";

  // Text nested deeper than the bound reaches the host as a NESTING
  // error, which the bound's own diagnostic names: past it only the
  // parentheses and brackets are counted, so that the stacks hold at most
  // the bound's depth however deep the text goes (a million "(" would
  // otherwise take hundreds of megabytes), and nothing in it is checked.
  bool passesOverDeepText(std::size_t at) {
    const std::size_t deepest = static_cast<std::size_t>(nestingBound_) + 1;
    const bool deep = deepParentheses_ + deepBrackets_ > 0;
    switch (text_[at]) {
      case '(':
        if (!deep && opens_.size() < deepest) return false;
        ++deepParentheses_;
        return true;
      case ')':
        if (deepParentheses_ == 0) return false;
        --deepParentheses_;
        return true;
      case '[':
        if (!deep && bracketOpens_.size() < deepest) return false;
        ++deepBrackets_;
        return true;
      case ']':
        if (deepBrackets_ == 0) return false;
        --deepBrackets_;
        return true;
      default:
        // Bytes from 0x80 up reach the host whatever surrounds them.
        return deep && static_cast<unsigned char>(text_[at]) < 0x80;
    }
  }

  void close(std::vector<std::size_t>& stack, std::size_t at, std::string_view message) {
    if (!stack.empty()) {
      stack.pop_back();
      return;
    }
    if (++unbalanced_ <= bracketsNamed) {
      report(DiagnosticId::UnbalancedParentheses, at, std::string(message),
             "remove it, or open its group");
    }
  }

  void unclosed(const std::vector<std::size_t>& stack, std::string_view message) {
    for (std::size_t opened : stack) {
      if (++unbalanced_ > bracketsNamed) break;
      report(DiagnosticId::UnbalancedParentheses, opened, std::string(message),
             "close it, or remove it");
    }
  }

  // Bytes from 0x80 up, told once for each run of them.
  void nonAscii(std::size_t at) {
    if (at > 0 && static_cast<unsigned char>(text_[at - 1]) >= 0x80) return;
    if (text_.substr(at, 3) == "\xEF\xBB\xBF") {
      report(DiagnosticId::NonAscii, at,
             "a byte-order mark (EF BB BF) outside a comment: the host's compiler receives "
             "its three bytes",
             "save the file without a byte-order mark");
      return;
    }
    report(DiagnosticId::NonAscii, at,
           "bytes 0x80 and above outside a comment: the host's compiler receives them as they "
           "are, and knows no such names or operators",
           "keep text other than ASCII in comments");
  }

  void tooDeep(std::size_t at) {
    report(DiagnosticId::NestingTooDeep, at,
           "parentheses nest deeper than " + std::to_string(nestingBound_) +
               " levels here: the block inside reaches the host as a NESTING error");
  }

  // A "=": the translator reads every one as an assignment.
  void equals(std::size_t at) {
    if (at > 0 && text_[at - 1] == '=') return;  // the second of "==", told with the first
    const bool doubled = at + 1 < text_.size() && text_[at + 1] == '=';
    if (at > 0 && (isOperatorByte(text_[at - 1]) || doubled)) {
      if (!sink_.keeps(DiagnosticId::OperatorAssignment)) return;
      const std::size_t from = doubled ? at : at - 1;
      const std::string op(text_.substr(from, 2));
      report(DiagnosticId::OperatorAssignment, from,
             "\"" + op +
                 "\" is no operator here: the translator reads \"=\" as an assignment, "
                 "so \"a " +
                 op + " b\" assigns",
             op == "==" || op == "!=" || op == "<=" || op == ">="
                 ? "compare with the host's functions, such as equal(a,b) or above(a,b)"
                 : "write the assignment out, as in a = a " + op.substr(0, 1) + " b");
      return;
    }
    // The target is what stands between the statement's start and the
    // "=": nothing, or something that ends in an operator, makes no sense.
    const std::size_t start = starts_.back();
    std::size_t before = at;
    while (before > start && isWhitespace(text_[before - 1])) --before;
    const bool noTarget = before == start || text_[before - 1] == '=';
    if (!noTarget && !isOperatorByte(text_[before - 1])) return;
    if (!sink_.keeps(DiagnosticId::OperatorAssignment)) return;
    if (noTarget) {
      report(DiagnosticId::OperatorAssignment, at, "this assignment has no target",
             "write the name the value goes to in front of the \"=\"");
    } else {
      const char op = text_[before - 1];
      std::string message = "the target of this assignment ends in \"";
      message.append(1, op).append("\"");
      std::string hint = "\"";
      hint.append(1, op).append(" =\" is no operator: write the assignment out");
      report(DiagnosticId::OperatorAssignment, at, std::move(message), std::move(hint));
    }
  }

  // A word that begins after an operand and blanks may begin a statement
  // that a missing ";" joined to the one before.
  void word(std::size_t at) {
    const std::size_t start = starts_.back();
    std::size_t before = at;
    bool lineEnd = false;
    while (before > start && isWhitespace(text_[before - 1])) {
      lineEnd = lineEnd || text_[before - 1] == '\n';
      --before;
    }
    if (before == at || before == start || !endsOperand(text_[before - 1])) return;
    // The word, one index or argument list, and then "=" (or, after a line
    // end, "(" for a call).
    std::size_t i = at;
    const std::size_t limit = std::min(text_.size(), at + lookAhead);
    while (i < limit && isIdentifierByte(text_[i])) ++i;
    const bool call = i < limit && text_[i] == '(';
    std::size_t j = i;
    while (j < limit && (text_[j] == ' ' || text_[j] == '\t')) ++j;
    if (j < limit && (text_[j] == '[' || text_[j] == '(')) {
      const char closing = text_[j] == '[' ? ']' : ')';
      int depth = 0;
      for (; j < limit; ++j) {
        if (text_[j] == '(' || text_[j] == '[') ++depth;
        if ((text_[j] == ')' || text_[j] == ']') && --depth == 0) break;
      }
      if (j == limit || text_[j] != closing) return;
      ++j;
      while (j < limit && (text_[j] == ' ' || text_[j] == '\t')) ++j;
    }
    const bool assignment = j < limit && text_[j] == '=';
    if (!assignment && !(lineEnd && call)) return;
    if (!sink_.keeps(DiagnosticId::MissingSemicolon)) return;
    report(DiagnosticId::MissingSemicolon, at,
           "this statement runs on from the one before: a \";\" seems to be missing in front "
           "of it");
  }

  void report(DiagnosticId id, std::size_t at, std::string message, std::string hint = {}) {
    diagnostics_.reportAt(id, at, std::move(message), std::move(hint));
  }

  std::string_view text_;
  DiagnosticContext& diagnostics_;
  int nestingBound_;
  DiagnosticSink& sink_;
  CallChecks calls_;
  std::vector<std::size_t> opens_;
  std::vector<std::size_t> bracketOpens_;
  std::vector<std::size_t> starts_ = {0};
  // "(" and "[" opened past the bound and not yet closed.
  std::size_t deepParentheses_ = 0;
  std::size_t deepBrackets_ = 0;
  int unbalanced_ = 0;
};

}  // namespace

void checkStatements(std::string_view text, int nestingBound, DiagnosticContext& diagnostics) {
  StatementChecker(text, nestingBound, diagnostics).run();
}

}  // namespace quorvane
