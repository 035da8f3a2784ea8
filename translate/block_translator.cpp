#include "translate/block_translator.h"

#include "base/markers.h"
#include "base/text_utils.h"
#include "translate/chain.h"
#include "translate/nesting.h"
#include "translate/statements.h"

namespace quorvane {

std::string joinWith(const std::vector<std::string>& list, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0) out.append(separator);
    out.append(list[i]);
  }
  return out;
}

namespace {

bool contains(std::string_view text, std::string_view part) { return text.find(part) != notFound; }

// The statement after its groups are translated, with "=" rewritten where the
// host needs an expression. Kept out of line, like the helpers below, so that
// its temporaries do not widen the frame of every recursion level.
[[gnu::noinline]] void translateStatementInto(std::string& out, detail::Walk& walk,
                                              std::string_view statement, int depth,
                                              TranslationMode mode, bool nested, int level) {
  const std::size_t start = out.size();
  detail::translateGroupsInto(out, walk, statement, depth, mode, level);
  const std::size_t equals = out.find('=', start);
  if (equals == notFound) return;
  const bool chained = out.find('=', equals + 1) != notFound;
  if (!chained && !nested) {
    const std::string_view target = std::string_view(out).substr(start, equals - start);
    if (!contains(target, "megabuf[") && !contains(target, "megabuf(")) return;
  }
  // "assign(" + target + "," + value + ")", where a value that holds another
  // "=" is translated once more, one level deeper.
  std::string value;
  if (chained) {
    value = out.substr(equals + 1);
    out.resize(equals + 1);
  }
  out[equals] = ',';
  out.insert(start, "assign(");
  if (chained) detail::translateBlockInto(out, walk, value, depth, mode, true, level + 1);
  out.push_back(')');
}

[[gnu::noinline]] void appendNestingMarker(std::string& out, std::string_view code, int bound) {
  out.append(markers::nestingOpen).append(std::to_string(bound)).append(markers::countClose);
  markers::appendMasked(out, code);
  out.append(markers::nestingClose);
}

// Pushes the statements of the block that are not blank, trimmed, and
// returns how many there are.
[[gnu::noinline]] std::size_t pushNonBlankStatements(std::string_view code,
                                                     detail::StatementStack& stack,
                                                     std::string& marker) {
  const std::size_t base = stack.size();
  detail::pushStatements(code, stack, marker);
  std::size_t kept = base;
  for (std::size_t i = base; i < stack.size(); ++i) {
    const std::string_view statement = trimmed(stack[i]);
    if (!statement.empty()) stack[kept++] = statement;
  }
  stack.resize(kept);
  return kept - base;
}

// What goes around each translated statement in the form the mode asks for.
class StatementFrame {
 public:
  StatementFrame(TranslationMode mode, bool nested, int depth, std::size_t count)
      : kind_(kindOf(mode, nested)),
        indent_(depth > 0 ? static_cast<std::size_t>(depth) : 0),
        chain_(count) {}

  void before(std::size_t index, std::string& out) const {
    switch (kind_) {
      case Kind::Terminated: return;
      case Kind::Chained: chain_.begin(index, out); return;
      case Kind::Summed:
        if (index > 0) out.append("+\r\n").append(indent_, ' ');
        return;
      case Kind::Separated:
        if (index > 0) out.append(";\r\n");
        return;
    }
  }

  void after(std::size_t index, std::string& out) const {
    if (kind_ == Kind::Terminated) out.append(";\r\n");
    if (kind_ == Kind::Chained) chain_.end(index, out);
  }

 private:
  enum class Kind {
    Terminated,  // each followed by ";\r\n": Linear and Assign
    Chained,     // one exec3(/exec2( chain: Exec, nested
    Summed,      // joined by "+", a line end and the indent: Plus, nested
    Separated,   // joined by ";\r\n": Exec and Plus at the outermost level
  };

  static Kind kindOf(TranslationMode mode, bool nested) {
    switch (mode) {
      case TranslationMode::Linear:
      case TranslationMode::Assign: return Kind::Terminated;
      case TranslationMode::Plus: return nested ? Kind::Summed : Kind::Separated;
      case TranslationMode::Exec:
      default: return nested ? Kind::Chained : Kind::Separated;  // also an unknown mode
    }
  }

  Kind kind_;
  std::size_t indent_;
  ChainWriter chain_;
};

}  // namespace

namespace detail {

void translateBlockInto(std::string& out, Walk& walk, std::string_view code, int depth,
                        TranslationMode mode, bool nested, int level) {
  if (level > walk.nestingBound) {
    appendNestingMarker(out, code, walk.nestingBound);
    return;
  }
  std::string marker;  // the statement that stands for an unbalanced block
  const std::size_t base = walk.stack.size();
  const std::size_t count = pushNonBlankStatements(code, walk.stack, marker);
  const StatementFrame frame(mode, nested, depth, count);
  for (std::size_t i = 0; i < count; ++i) {
    // Read afresh each time: the statements of deeper blocks are pushed
    // above this block's, and the list may move as it grows.
    const std::string_view statement = walk.stack[base + i];
    frame.before(i, out);
    if (mode == TranslationMode::Linear) {
      // The statements as written: nothing below them needs translating.
      out.append(statement);
    } else {
      translateStatementInto(out, walk, statement, depth, mode, nested, level);
    }
    frame.after(i, out);
  }
  walk.stack.resize(base);
}

}  // namespace detail

std::string translateBlock(std::string_view code, int depth, TranslationMode mode, bool nested,
                           int nestingBound) {
  std::string out;
  // The translation is seldom much longer than the code.
  out.reserve(code.size() + code.size() / 4 + 16);
  detail::Walk walk{{}, nestingBound};
  detail::translateBlockInto(out, walk, code, depth, mode, nested, 0);
  return out;
}

}  // namespace quorvane
