#include "rules/macro_expansion.h"

#include <vector>

#include "base/substring_search.h"
#include "base/text_utils.h"
#include "rules/macro_template.h"

namespace quorvane {

namespace {

// Cuts the argument text at every "," outside inner parentheses. Only "("
// and ")" count; the arguments keep their blanks. Views into `arguments`.
std::vector<std::string_view> splitArguments(std::string_view arguments) {
  std::vector<std::string_view> list;
  long depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const char byte = arguments[i];
    if (byte == '(') {
      ++depth;
    } else if (byte == ')') {
      --depth;
    } else if (byte == ',' && depth == 0) {
      list.push_back(arguments.substr(start, i - start));
      start = i + 1;
    }
  }
  list.push_back(arguments.substr(start));
  return list;
}

// Appends `piece` once the budget allows the text to grow by it.
void appendChecked(std::string& out, std::string_view piece, const WorkBudget& budget) {
  budget.checkGrowth(out.size(), piece.size());
  out.append(piece);
}

// A call's expansion. The observer sees its literal text as made for the
// call, and each argument as a copy of where it stands in the call.
void appendExpansion(std::string& out, const MacroTemplate& macro,
                     const std::vector<std::string_view>& arguments, const WorkBudget& budget,
                     std::string_view whole, std::size_t call, std::size_t callLength,
                     RuleObserver* observer) {
  const auto literal = [&](std::string_view text) {
    appendChecked(out, text, budget);
    if (observer != nullptr) observer->made(text.size(), call, callLength);
  };
  for (const MacroPiece& piece : macro.pieces) {
    literal(piece.literal);
    const std::string_view argument = arguments[piece.parameter];
    appendChecked(out, argument, budget);
    if (observer != nullptr) {
      const auto begin = static_cast<std::size_t>(argument.data() - whole.data());
      observer->copied(begin, begin + argument.size());
    }
  }
  literal(macro.tail);
}

}  // namespace

bool expandMacroCalls(std::string& text, std::string_view head, std::string_view body,
                      WorkBudget& budget, std::string& spare, RuleObserver* observer) {
  // The search reads the whole text once; only the calls' arguments are
  // read a second time.
  budget.chargeScan(text.size());
  const SubstringSearch callStart(std::string(macroName(head)) + "(");

  // Invariant: everything before `rest` has been copied or expanded into
  // `out` and is never looked at again.
  const std::string_view whole = text;
  std::size_t rest = 0;
  std::size_t call = callStart.findIn(whole, rest);
  if (call == notFound) return false;
  // Only a macro that is called is taken apart.
  const MacroTemplate macro = buildMacroTemplate(head, body, budget);
  std::string& out = spare;
  out.clear();
  bool expanded = false;

  const auto copy = [&](std::size_t begin, std::size_t end) {
    appendChecked(out, whole.substr(begin, end - begin), budget);
    if (observer != nullptr) observer->copied(begin, end);
  };
  while (call != notFound) {
    copy(rest, call);
    const std::string_view fromCall = whole.substr(call);
    const std::size_t close = findClosingParen(fromCall);
    if (close == notFound) {
      rest = call;  // the unclosed call and all after it stay as they are
      break;
    }
    const std::size_t argumentsStart = macro.name.size() + 1;
    budget.chargeItem();
    budget.chargeScan(close - argumentsStart);
    const auto arguments = splitArguments(fromCall.substr(argumentsStart, close - argumentsStart));
    if (arguments.size() == macro.parameters.size()) {
      appendExpansion(out, macro, arguments, budget, whole, call, close + 1, observer);
      expanded = true;
    } else {
      copy(call, call + close + 1);
      if (observer != nullptr) {
        observer->callLeftAsItIs(call, close + 1, arguments.size(), macro.parameters.size());
      }
    }
    rest = call + close + 1;
    call = callStart.findIn(whole, rest);
  }
  copy(rest, whole.size());
  text.swap(out);
  return expanded;
}

}  // namespace quorvane
