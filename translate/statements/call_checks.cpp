/*
 * Compares the calls in a text with the argument counts of the host's functions and with the known
 * macro names. The constructor folds the macro names once, so that most brackets need only a table
 * look before any string is built. A wrong count is held when its bracket closes and waits for
 * finish(), which learns whether the text balanced; a macro in another case is reported at once,
 * while the text is still being read.
 */
#include "translate/statements/call_checks.h"

#include <algorithm>

#include "base/diagnostic_text.h"
#include "base/text_utils.h"

namespace quorvane {

namespace {

bool isAllWhitespace(std::string_view text) {
  return std::all_of(text.begin(), text.end(), isWhitespace);
}

std::string arguments(int count) {
  return std::to_string(count) + (count == 1 ? " argument" : " arguments");
}

}  // namespace

CallChecks::CallChecks(std::string_view text, DiagnosticContext& diagnostics)
    : text_(text), diagnostics_(diagnostics) {
  for (const std::string& name : diagnostics.macroNames) {
    if (name.empty()) continue;
    const std::string lower = lowerAscii(name);
    // The cast keeps a byte above 127 from becoming a negative index where char is signed.
    macroLastBytes_[static_cast<unsigned char>(lower.back())] = true;
    foldedMacroNames_.insert(lower);
    macroNames_.insert(name);
  }
}

void CallChecks::closedCall(const Call& call, std::size_t at) {
  // "f()" has no argument; a blank inside counts as none too.
  const bool empty = call.commas == 0 && at - call.opensAt <= 64 &&
                     isAllWhitespace(text_.substr(call.opensAt + 1, at - call.opensAt - 1));
  // Commas part arguments and a ";" does not: "f(a;b,c)" has one comma and gives 2.
  const int given = empty ? 0 : call.commas + 1;
  if (given == call.function->arguments) return;
  if (wrongCounts_.size() < heldBound) {
    wrongCounts_.push_back(
        {call.function, call.opensAt - call.function->name.size(), given, call.joinsStatements});
  } else {
    ++wrongCountsNotHeld_;
  }
}

void CallChecks::finish(bool balanced) {
  if (!balanced) return;
  // Calls were held as they closed, so an inner call is reported before the one around it.
  for (const WrongCount& call : wrongCounts_) report(call);
  for (std::size_t i = 0; i < wrongCountsNotHeld_; ++i) {
    diagnostics_.sink.keeps(DiagnosticId::BuiltinArguments);
  }
}

void CallChecks::report(const WrongCount& call) {
  DiagnosticSink& sink = diagnostics_.sink;
  if (!sink.keeps(DiagnosticId::BuiltinArguments)) return;
  const int wanted = call.function->arguments;
  std::string message = "the host's " + quotedCode(call.function->name) + " takes " +
                        arguments(wanted) + "; this call has " + std::to_string(call.given);
  std::string hint;
  // Equal counts never get here. "f(a;b)" where 2 are wanted gives 1 and gets this hint; too few
  // without a ";" gets none.
  if (call.joinsStatements && call.given < wanted) {
    message += ": a \";\" joins statements into one argument";
    hint = "part the arguments with \",\", the statements of one argument with \";\"";
  } else if (call.given > wanted) {
    hint = "part the statements of one argument with \";\", not \",\"";
  }
  diagnostics_.reportAt(DiagnosticId::BuiltinArguments, call.nameAt, std::move(message),
                        std::move(hint));
}

void CallChecks::macroInOtherCase(std::size_t at) {
  std::size_t begin = at;
  while (begin > 0 && isIdentifierByte(text_[begin - 1])) --begin;
  // opened() passes "[" as well, but only a name directly before "(" is looked up.
  if (begin == at || text_[at] != '(') return;
  const std::string_view name = text_.substr(begin, at - begin);
  if (macroNames_.contains(std::string(name)) || isHostFunction(name)) return;
  const std::string lower = lowerAscii(name);
  if (!foldedMacroNames_.contains(lower)) return;
  DiagnosticSink& sink = diagnostics_.sink;
  if (!sink.keeps(DiagnosticId::MacroCase)) return;
  std::string macro;
  for (const std::string& known : macroNames_) {
    // Of macros that differ only in case, the last one met is named.
    if (lowerAscii(known) == lower) macro = known;
  }
  diagnostics_.reportAt(DiagnosticId::MacroCase, begin,
                        quotedCode(name) +
                            " is no macro, so this call stays as it is: the "
                            "macro is " +
                            quotedCode(macro));
}

}  // namespace quorvane
