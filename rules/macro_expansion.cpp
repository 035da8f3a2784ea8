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

void appendExpansion(std::string& out, const MacroTemplate& macro,
                     const std::vector<std::string_view>& arguments,
                     const TranslationBounds& bounds) {
  for (const MacroPiece& piece : macro.pieces) {
    out.append(piece.literal).append(arguments[piece.parameter]);
    ensureWithinTextSize(out.size(), bounds);
  }
  out.append(macro.tail);
  ensureWithinTextSize(out.size(), bounds);
}

}  // namespace

bool expandMacroCalls(std::string& text, std::string_view head, std::string_view body,
                      const TranslationBounds& bounds, std::string& spare) {
  const MacroTemplate macro = buildMacroTemplate(head, body);
  const SubstringSearch callStart(macro.name + "(");

  // Invariant: everything before `rest` has been copied or expanded into
  // `out` and is never looked at again.
  const std::string_view whole = text;
  std::size_t rest = 0;
  std::size_t call = callStart.findIn(whole, rest);
  if (call == notFound) return false;
  std::string& out = spare;
  out.clear();
  bool expanded = false;

  while (call != notFound) {
    out.append(whole.substr(rest, call - rest));
    const std::string_view fromCall = whole.substr(call);
    const std::size_t close = findClosingParen(fromCall);
    if (close == notFound) {
      rest = call;  // the unclosed call and all after it stay as they are
      break;
    }
    const std::size_t argumentsStart = macro.name.size() + 1;
    const auto arguments = splitArguments(fromCall.substr(argumentsStart, close - argumentsStart));
    if (arguments.size() == macro.parameters.size()) {
      appendExpansion(out, macro, arguments, bounds);
      expanded = true;
    } else {
      out.append(fromCall.substr(0, close + 1));
    }
    rest = call + close + 1;
    call = callStart.findIn(whole, rest);
  }
  out.append(whole.substr(rest));
  text.swap(out);
  return expanded;
}

}  // namespace quorvane
