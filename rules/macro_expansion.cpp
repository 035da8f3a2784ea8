#include "rules/macro_expansion.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "base/substring_search.h"
#include "base/text_utils.h"
#include "rules/macro_template.h"
#include "rules/rule_watch.h"

// As in base/substring_search.cpp: SSE2 where every machine of the build
// has it, the byte-at-a-time loop elsewhere.
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define QUORVANE_MACRO_SSE2 1
#include <emmintrin.h>
#else
#define QUORVANE_MACRO_SSE2 0
#endif

namespace quorvane {

namespace {

// A macro ready for its calls: the template, and what every call needs of it.
struct CallShape {
  explicit CallShape(MacroTemplate taken) : macro(std::move(taken)) {
    // The "(" after the name: findClosingParen counts from the start of the
    // call, and the name may hold ")" (never "(").
    for (char byte : macro.name) {
      if (byte == ')') --argumentDepth;
    }
    literalBytes = macro.tail.size();
    for (const MacroPiece& piece : macro.pieces) literalBytes += piece.literal.size();
  }

  MacroTemplate macro;
  // The depth count of findClosingParen, run from the start of a call, just
  // after the call's "(": the depth at which "," parts the arguments.
  long argumentDepth = 1;
  std::size_t literalBytes = 0;  // the body text of an expansion, without its arguments
};

// The arguments of one call: views into the text, as many as a call that
// fits the macro has, and the count of all of them.
struct Arguments {
  explicit Arguments(std::size_t wanted) : views(wanted) {}
  void add(std::string_view argument) {
    if (count < views.size()) views[count] = argument;
    ++count;
  }
  std::vector<std::string_view> views;
  std::size_t count = 0;
};

// Finds the end of the call whose arguments begin at `argumentsStart` of
// `whole` exactly as findClosingParen on the text from the call's name on
// does, and cuts its arguments at every "," outside inner parentheses (only
// "(" and ")" count; the arguments keep their blanks), in one pass: the
// position of the closing ")" with `arguments` filled, or notFound.
std::size_t closeCall(std::string_view whole, std::size_t argumentsStart, long argumentDepth,
                      Arguments& arguments) {
  arguments.count = 0;
  long depth = argumentDepth;
  std::size_t start = argumentsStart;
  const char* const data = whole.data();
  // Whether the byte at `at`, one of "(", ")" and ",", closes the call.
  const auto closesAt = [&](std::size_t at) {
    const char byte = data[at];
    if (byte == '(') {
      ++depth;
    } else if (byte == ')') {
      if (--depth == 0) {
        arguments.add(whole.substr(start, at - start));
        return true;
      }
    } else if (byte == ',' && depth == argumentDepth) {
      arguments.add(whole.substr(start, at - start));
      start = at + 1;
    }
    return false;
  };
  std::size_t i = argumentsStart;
#if QUORVANE_MACRO_SSE2
  // 16 bytes at a time, looking only at the bytes that count.
  const __m128i opening = _mm_set1_epi8('(');
  const __m128i closing = _mm_set1_epi8(')');
  const __m128i comma = _mm_set1_epi8(',');
  for (; i + 16 <= whole.size(); i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const __m128i counted =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, opening), _mm_cmpeq_epi8(bytes, closing)),
                     _mm_cmpeq_epi8(bytes, comma));
    for (auto bits = static_cast<unsigned>(_mm_movemask_epi8(counted)); bits != 0;
         bits &= bits - 1) {
      const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(bits));
      if (closesAt(at)) return at;
    }
  }
#endif
  for (; i < whole.size(); ++i) {
    const char byte = data[i];
    if ((byte == '(' || byte == ')' || byte == ',') && closesAt(i)) return i;
  }
  return notFound;
}

// Writes `piece` at `to` and returns the end of what it wrote. The pieces
// of an expansion are mostly a few bytes long, too short to be worth a call.
char* put(char* to, std::string_view piece) {
  const char* from = piece.data();
  std::size_t size = piece.size();
  if (size > 16) {
    std::memcpy(to, from, size);
    return to + size;
  }
  for (; size >= 8; size -= 8, from += 8, to += 8) std::memcpy(to, from, 8);
  if (size >= 4) {
    std::memcpy(to, from, 4);
    size -= 4;
    from += 4;
    to += 4;
  }
  for (; size > 0; --size) *to++ = *from++;
  return to;
}

// The calls of one macro, expanded into `out`, the observer told as they
// go. `Observer` is RuleWatch, whose calls are then direct and inline, or
// the RuleObserver interface (possibly null).
template <typename Observer>
class Expansion {
 public:
  Expansion(std::string_view whole, const CallShape& shape, WorkBudget& budget, std::string& out,
            Observer* observer)
      : whole_(whole), shape_(shape), budget_(budget), out_(out), observer_(observer) {}

  // Appends the input's bytes [begin, end) once the budget allows it.
  void copy(std::size_t begin, std::size_t end) {
    budget_.checkGrowth(out_.size(), end - begin);
    chargeGrowth(end - begin);
    out_.append(whole_.data() + begin, end - begin);
    if (observer_ != nullptr) observer_->copied(begin, end);
  }

  // A call's expansion. The observer sees its literal text as made for the
  // call, and each argument as a copy of where it stands in the call.
  void expand(const std::vector<std::string_view>& arguments, std::size_t call,
              std::size_t callLength) {
    const MacroTemplate& macro = shape_.macro;
    // The text only grows, so one check of the whole expansion stands for
    // a check of each piece.
    std::size_t size = shape_.literalBytes;
    for (const MacroPiece& piece : macro.pieces) size += arguments[piece.parameter].size();
    budget_.checkGrowth(out_.size(), size);
    chargeGrowth(size);
    if (size <= sizeof staging_) {
      // Most expansions are short: put together here, appended at once.
      char* to = staging_;
      for (const MacroPiece& piece : macro.pieces) {
        to = put(to, piece.literal);
        to = put(to, arguments[piece.parameter]);
      }
      put(to, macro.tail);
      out_.append(staging_, size);
    } else {
      for (const MacroPiece& piece : macro.pieces) {
        out_.append(piece.literal);
        out_.append(arguments[piece.parameter]);
      }
      out_.append(macro.tail);
    }
    if (observer_ == nullptr) return;
    for (const MacroPiece& piece : macro.pieces) {
      observer_->made(piece.literal.size(), call, callLength);
      const std::string_view argument = arguments[piece.parameter];
      const auto begin = static_cast<std::size_t>(argument.data() - whole_.data());
      observer_->copied(begin, begin + argument.size());
    }
    observer_->made(macro.tail.size(), call, callLength);
  }

  void leftAsItIs(std::size_t call, std::size_t callLength, std::size_t given) {
    copy(call, call + callLength);
    if (observer_ != nullptr) {
      observer_->callLeftAsItIs(call, callLength, given, shape_.macro.parameters.size());
    }
  }

 private:
  // Before the output takes more memory to hold `extra` bytes.
  void chargeGrowth(std::size_t extra) {
    if (extra > out_.capacity() - out_.size()) {
      budget_.chargeMemory(std::max(out_.capacity(), extra));  // the room about to double
    }
  }

  std::string_view whole_;
  const CallShape& shape_;
  WorkBudget& budget_;
  std::string& out_;
  Observer* observer_;
  char staging_[256];
};

// Expands the calls that begin at `starts`, the first `found` occurrences
// of the name and "(" in `text`.
template <typename Observer>
bool expandCalls(std::string& text, const SubstringSearch& callStart, std::size_t* starts,
                 std::size_t batch, std::size_t found, const CallShape& shape, WorkBudget& budget,
                 std::string& out, Observer* observer) {
  const MacroTemplate& macro = shape.macro;
  const std::string_view whole = text;
  out.clear();
  reserveRewriteRoom(out, rewriteRoom(text.size(), true, budget), budget);
  Expansion<Observer> expansion(whole, shape, budget, out, observer);
  bool expanded = false;
  Arguments arguments(macro.parameters.size());

  // Invariant: everything before `rest` has been copied or expanded into
  // `out` and is never looked at again.
  std::size_t rest = 0;
  std::size_t taken = 0;
  std::size_t call = starts[taken++];
  const std::size_t argumentsOffset = macro.name.size() + 1;
  while (call != notFound) {
    expansion.copy(rest, call);
    const std::size_t argumentsStart = call + argumentsOffset;
    const std::size_t closeAt = closeCall(whole, argumentsStart, shape.argumentDepth, arguments);
    if (closeAt == notFound) {
      rest = call;  // the unclosed call and all after it stay as they are
      break;
    }
    budget.chargeItem();
    budget.chargeScan(closeAt - argumentsStart);
    const std::size_t callLength = closeAt + 1 - call;
    if (arguments.count == macro.parameters.size()) {
      // Each use of a parameter in the body is one more step, also one
      // that writes nothing (an empty argument pasted to nothing).
      budget.chargeItems(macro.pieces.size());
      expansion.expand(arguments.views, call, callLength);
      expanded = true;
    } else {
      expansion.leftAsItIs(call, callLength, arguments.count);
    }
    rest = closeAt + 1;
    while (taken < found && starts[taken] < rest) ++taken;
    if (taken == found && found == batch) {  // a batch less than full was the last
      found = callStart.findSeries(whole, rest, starts, batch);
      taken = 0;
    }
    call = taken < found ? starts[taken++] : notFound;
  }
  expansion.copy(rest, whole.size());
  text.swap(out);
  return expanded;
}

}  // namespace

bool expandMacroCalls(std::string& text, std::string_view head, std::string_view body,
                      WorkBudget& budget, std::string& spare, RuleObserver* observer) {
  // The search reads the whole text once; only the calls' arguments are
  // read a second time.
  budget.chargeScan(text.size());
  const SubstringSearch callStart(std::string(macroName(head)) + "(");

  // The calls' starts are found a batch at a time, each series from where
  // the last call ended. Two occurrences of "NAME(" never overlap (the name
  // holds no "("), so a series holds every occurrence after its start, and
  // the first one at or after the end of a call is the next call.
  constexpr std::size_t batch = 64;
  std::size_t starts[batch];
  const std::size_t found = callStart.findSeries(text, 0, starts, batch);
  if (found == 0) return false;
  // Only a macro that is called is taken apart.
  const CallShape shape(buildMacroTemplate(head, body, budget));
  if (auto* watch = dynamic_cast<RuleWatch*>(observer)) {
    return expandCalls(text, callStart, starts, batch, found, shape, budget, spare, watch);
  }
  return expandCalls(text, callStart, starts, batch, found, shape, budget, spare, observer);
}

}  // namespace quorvane
