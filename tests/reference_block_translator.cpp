// The statement translator as it was before the structural pass (translate/
// block_translator.cpp, statements.cpp, chain.cpp and nesting.h of that
// time), copied verbatim apart from its namespace, the names of its entry
// points and the formatting. It serves only as the reference of the
// randomized differential test (block_translation_differential_test.cpp),
// which checks that the product gives the same text and reads the same
// budget; it is not part of the product.
#include "reference_block_translator.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/markers.h"
#include "base/text_utils.h"

namespace quorvane::reference {

namespace {
constexpr std::string_view unclosedGroupOpen = "BRACKETS[?]->";
}  // namespace

namespace detail {

using StatementStack = std::vector<std::string_view>;

// A parenthesis group as translateGroupsInto wrote it.
struct GroupRecord {
  std::size_t open;   // its "(" in the output
  std::size_t close;  // its ")" in the output
  bool cut;           // a NESTING marker stands inside it
};

struct Walk {
  Walk(WorkBudget& budget, int nestingBound) : budget(budget), nestingBound(nestingBound) {}

  WorkBudget& budget;
  int nestingBound;
  StatementStack stack;
  // The groups of the statements being translated, each statement's above
  // those of the statements that hold it.
  std::vector<GroupRecord> groups;
  // How many NESTING markers were written.
  int cuts = 0;
  // Whether a chained assignment may leave out the translations of its value
  // that change nothing (see translateStatementInto). Tests turn it off to
  // compare with the translation done step by step.
  bool skipIdleTranslations = true;

  // Appends once the budget allows the output to grow by it.
  void append(std::string& out, std::string_view piece) const {
    budget.checkGrowth(out.size(), piece.size());
    out.append(piece);
  }
  void append(std::string& out, char byte) const {
    budget.checkGrowth(out.size(), 1);
    out.push_back(byte);
  }
};

void translateBlockInto(std::string& out, Walk& walk, std::string_view code, int depth,
                        TranslationMode mode, bool nested, int level);
void translateGroupsInto(std::string& out, Walk& walk, std::string_view statement, int depth,
                         TranslationMode mode, int level, bool recordGroups);
void pushStatements(std::string_view block, StatementStack& stack, std::string& marker,
                    WorkBudget& budget);

}  // namespace detail

namespace {

class ChainWriter {
 public:
  explicit ChainWriter(std::size_t count) : count_(count) {}

  // The most bytes begin() or end() writes for one element: an "exec3(" or
  // a ")" and a "," for each pass, and a size_t count needs at most 41
  // passes.
  static constexpr std::size_t mostBytes = 6 * 41 + 2;

  // The exec3( and exec2( calls that open in front of the element.
  void begin(std::size_t index, std::string& out) const;
  // The ")" of every call that the element closes, then the "," that follows
  // it, if any.
  void end(std::size_t index, std::string& out) const;

 private:
  std::size_t count_;
};

struct GroupPlace {
  std::size_t position;
  std::size_t members;
};

GroupPlace placeOf(std::size_t index, std::size_t size) {
  const std::size_t position = index % 3;
  return {position, std::min<std::size_t>(3, size - (index - position))};
}

void ChainWriter::begin(std::size_t index, std::string& out) const {
  // The calls that open here, innermost first: bit k set for an exec3(.
  std::uint64_t threes = 0;
  int opened = 0;
  for (std::size_t size = count_; size > 1; size = (size + 2) / 3, index /= 3) {
    const GroupPlace place = placeOf(index, size);
    if (place.position != 0) break;
    if (place.members > 1) {
      if (place.members == 3) threes |= std::uint64_t{1} << opened;
      ++opened;
    }
  }
  for (int k = opened - 1; k >= 0; --k) out.append(((threes >> k) & 1) != 0 ? "exec3(" : "exec2(");
}

void ChainWriter::end(std::size_t index, std::string& out) const {
  for (std::size_t size = count_; size > 1; size = (size + 2) / 3, index /= 3) {
    const GroupPlace place = placeOf(index, size);
    if (place.members == 1) continue;
    if (place.position + 1 < place.members) {
      out.push_back(',');
      return;
    }
    out.push_back(')');
  }
}

constexpr auto isStructural = [] {
  std::array<bool, 256> table{};
  table[static_cast<unsigned char>('(')] = true;
  table[static_cast<unsigned char>(')')] = true;
  table[static_cast<unsigned char>(';')] = true;
  return table;
}();

}  // namespace

namespace detail {

void pushStatements(std::string_view block, StatementStack& stack, std::string& marker,
                    WorkBudget& budget) {
  const std::size_t base = stack.size();
  // The statements kept in view count against the text size by their size
  // in memory: a block of a few million ";" would otherwise cost far more
  // memory as views than as text.
  const auto push = [&](std::string_view statement) {
    budget.chargeItem();
    budget.checkTextSize((stack.size() + 1) * sizeof(std::string_view));
    stack.push_back(statement);
  };
  long depth = 0;
  std::size_t pieceStart = 0;
  const std::size_t size = block.size();
  for (std::size_t i = 0; i < size; ++i) {
    while (i < size && !isStructural[static_cast<unsigned char>(block[i])]) ++i;
    if (i == size) break;
    const char c = block[i];
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (depth == 0) {
      push(block.substr(pieceStart, i - pieceStart));
      pieceStart = i + 1;
    }
  }
  if (depth == 0) {
    push(block.substr(pieceStart));
    return;
  }
  stack.resize(base);
  const std::string count = std::to_string(depth);
  budget.checkTextSize(markers::bracketsOpen.size() + count.size() + markers::countClose.size() +
                       markers::maskedSize(block) + markers::maskedSemicolon.size() +
                       markers::bracketsClose.size());
  marker.assign(markers::bracketsOpen).append(count).append(markers::countClose);
  markers::appendMasked(marker, block);
  marker.append(markers::maskedSemicolon).append(markers::bracketsClose);
  push(marker);
}

namespace {

// Where one group of a statement ends and where its arguments are cut.
struct GroupShape {
  std::size_t close = notFound;     // the ")" that closes the group, or notFound
  std::vector<std::size_t> commas;  // top-level "," inside the group
};

// One pass over the group that finds both its closing ")" (where the count
// of "(" minus ")" from the start of `rest` falls back to zero, as
// findClosingParen counts) and the commas that lie at the group's own level.
GroupShape shapeOfGroup(std::string_view rest, std::size_t open, WorkBudget& budget) {
  GroupShape shape;
  // The prefix holds no "(", so every ")" in it lowers the count.
  long count = -static_cast<long>(std::count(rest.begin(), rest.begin() + open, ')')) + 1;
  const long groupLevel = count;
  for (std::size_t i = open + 1; i < rest.size(); ++i) {
    const char c = rest[i];
    if (c == '(') {
      ++count;
    } else if (c == ')') {
      if (--count == 0) {
        shape.close = i;
        budget.chargeScan(i + 1);
        return shape;
      }
    } else if (c == ',' && count == groupLevel) {
      shape.commas.push_back(i);
    }
  }
  budget.chargeScan(rest.size());
  return shape;
}

}  // namespace

void translateGroupsInto(std::string& out, Walk& walk, std::string_view statement, int depth,
                         TranslationMode mode, int level, bool recordGroups) {
  // Loops over the groups of the statement; each group's arguments recurse
  // one level deeper, the rest of the statement does not.
  std::string_view rest = statement;
  TranslationMode groupMode = mode;
  for (;;) {
    const std::size_t open = rest.find('(');
    if (open == notFound) {
      walk.append(out, rest);
      return;
    }
    const GroupShape shape = shapeOfGroup(rest, open, walk.budget);
    if (shape.close == notFound) {
      walk.budget.checkGrowth(out.size(), unclosedGroupOpen.size() + markers::maskedSize(rest) +
                                              markers::bracketsClose.size());
      out.append(unclosedGroupOpen);
      markers::appendMasked(out, rest);
      out.append(markers::bracketsClose);
      return;
    }
    walk.append(out, rest.substr(0, open + 1));
    const std::size_t openAt = out.size() - 1;
    // Whether the group holds a NESTING marker, kept for the chained
    // assignments of the statement (see translateStatementInto).
    const int cutsBefore = walk.cuts;
    std::size_t argStart = open + 1;
    for (std::size_t comma : shape.commas) {
      translateBlockInto(out, walk, rest.substr(argStart, comma - argStart), depth + 1, groupMode,
                         true, level + 1);
      walk.append(out, ',');
      argStart = comma + 1;
    }
    translateBlockInto(out, walk, rest.substr(argStart, shape.close - argStart), depth + 1,
                       groupMode, true, level + 1);
    walk.append(out, ')');
    if (recordGroups) {
      walk.budget.checkTextSize((walk.groups.size() + 1) * sizeof(GroupRecord));
      walk.groups.push_back({openAt, out.size() - 1, walk.cuts != cutsBefore});
    }

    rest = rest.substr(shape.close + 1);
    groupMode = TranslationMode::Exec;
  }
}

}  // namespace detail

namespace {

bool contains(std::string_view text, std::string_view part) { return text.find(part) != notFound; }

bool isBlank(char byte) { return byte == ' ' || byte == '\r' || byte == '\n'; }

// ---- Chained assignments ----
//
// In `t1 = t2 = ... = tk = v` the value after the first "=" is translated
// once more as a block, one level deeper, and so is the value after the
// second "=" inside that, and so on: the statement's groups are translated
// once, then again for every "=" that lies before them. Done step by step,
// a chain of k links over a value with deep groups reads that value k times.
//
// Most of those translations change nothing. A group's arguments, once
// translated, hold no "=", no ";" and no "," at their own level, so a
// further translation only trims blanks around the arguments of the groups
// inside them, and, in the Assign form, cuts and ends the statements of the
// one group whose translation switches to that form. Both are done by one
// translation of the group's already translated text, in the form of its
// last translation: a group in target t_i is last translated by the link
// whose text begins with t_i, in the statement's form if it is t_i's first
// group and in the Exec form otherwise. What no single translation can stand
// for is a NESTING marker, whose place moves up one level with each link,
// and a ")" outside the groups, which could unbalance a value; a chain with
// either is translated step by step. (Tests compare both ways on random
// chains with small nesting bounds.)

// Whether the statement may become a chain: it holds two "=" outside its
// parentheses. Only then are its groups recorded.
bool mayChain(std::string_view statement, WorkBudget& budget) {
  // Most statements hold at most one "=": a fast search settles those.
  const std::size_t first = statement.find('=');
  const std::size_t second = first == notFound ? notFound : statement.find('=', first + 1);
  budget.chargeScan(second == notFound ? statement.size() : second);
  if (second == notFound) return false;
  budget.chargeScan(statement.size());
  long depth = 0;
  int equals = 0;
  for (char byte : statement) {
    if (byte == '(') {
      ++depth;
    } else if (byte == ')') {
      --depth;
    } else if (byte == '=' && depth <= 0 && ++equals == 2) {
      return true;
    }
  }
  return false;
}

struct ChainSpan {
  std::size_t open;
  std::size_t close;
};

// How a chain is written directly: the positions of its "=" in out[start..]
// (every "=" there, since translated groups hold none), and how many links
// translate their value before one lies beyond the nesting bound and
// becomes a NESTING marker.
struct ChainPlan {
  std::vector<std::size_t> links;
  std::size_t normalLinks = 0;
  bool cut() const { return normalLinks + 1 < links.size(); }
};

// How deep parentheses nest in `text`, 1 for a "(" at its own level.
int deepestParenthesis(std::string_view text) {
  int depth = 0;
  int deepest = 0;
  for (char byte : text) {
    if (byte == '(') deepest = std::max(deepest, ++depth);
    if (byte == ')') --depth;
  }
  return deepest;
}

// The plan, or none when the chain must go step by step.
std::optional<ChainPlan> planChain(const std::string& out, const detail::Walk& walk,
                                   std::size_t start, std::size_t groupsBase, int level) {
  ChainPlan plan;
  for (std::size_t at = out.find('=', start); at != notFound; at = out.find('=', at + 1)) {
    plan.links.push_back(at);
  }
  // Link j translates its value at level + j.
  plan.normalLinks = std::min<std::size_t>(plan.links.size() - 1,
                                           static_cast<std::size_t>(walk.nestingBound - level));
  const auto normal = static_cast<int>(plan.normalLinks);
  std::size_t textFrom = start;
  for (std::size_t g = groupsBase; g < walk.groups.size(); ++g) {
    const detail::GroupRecord& group = walk.groups[g];
    if (std::string_view(out).substr(textFrom, group.open - textFrom).find(')') != notFound) {
      return std::nullopt;
    }
    textFrom = group.close + 1;
    if (group.open < plan.links.front()) continue;
    // A group in the value that a marker carries has been cut at a level of
    // its own by the last link before the marker.
    if (plan.cut() && group.open > plan.links[plan.normalLinks]) return std::nullopt;
    // Every further translation of the group reads its translated text, in
    // which each "assign(" and "exec2(" is one more level; the last one must
    // stay within the bound, as the first did.
    if (group.cut || level + normal +
                             deepestParenthesis(std::string_view(out).substr(
                                 group.open, group.close + 1 - group.open)) >
                         walk.nestingBound) {
      return std::nullopt;
    }
  }
  if (std::string_view(out).substr(textFrom).find(')') != notFound) return std::nullopt;
  return plan;
}

// The arguments of one group, translated as blocks again: those of the
// group's translated text, cut at its commas.
void writeArgumentsAgain(std::string& out, detail::Walk& walk, std::string_view inside, int depth,
                         TranslationMode mode, int level) {
  walk.budget.chargeScan(inside.size());
  long count = 0;
  std::size_t argumentStart = 0;
  for (std::size_t i = 0; i < inside.size(); ++i) {
    const char byte = inside[i];
    if (byte == '(') {
      ++count;
    } else if (byte == ')') {
      --count;
    } else if (byte == ',' && count == 0) {
      detail::translateBlockInto(out, walk, inside.substr(argumentStart, i - argumentStart), depth,
                                 mode, true, level);
      walk.append(out, ',');
      argumentStart = i + 1;
    }
  }
  detail::translateBlockInto(out, walk, inside.substr(argumentStart), depth, mode, true, level);
}

// One piece of the chain, value[from, to), with its groups translated as
// their last translation would leave them: the first in `firstMode`, the
// others in the Exec form, their arguments at `level`.
void writeChainPiece(std::string& out, detail::Walk& walk, std::string_view value, std::size_t from,
                     std::size_t to, const std::vector<ChainSpan>& spans, std::size_t& nextSpan,
                     TranslationMode firstMode, int depth, int level) {
  std::size_t position = from;
  TranslationMode mode = firstMode;
  for (; nextSpan < spans.size() && spans[nextSpan].open < to; ++nextSpan) {
    const ChainSpan& span = spans[nextSpan];
    walk.append(out, value.substr(position, span.open + 1 - position));
    writeArgumentsAgain(out, walk, value.substr(span.open + 1, span.close - span.open - 1),
                        depth + 1, mode, level);
    walk.append(out, ')');
    position = span.close + 1;
    mode = TranslationMode::Exec;
  }
  walk.append(out, value.substr(position, to - position));
}

// Writes the chain planned for out[start..] as the step-by-step translation
// would, translating each group once more at most.
void writeChainDirectly(std::string& out, detail::Walk& walk, std::size_t start,
                        std::size_t groupsBase, const ChainPlan& plan, int depth,
                        TranslationMode mode, int level) {
  const std::vector<std::size_t>& links = plan.links;
  const std::size_t valueStart = links.front() + 1;
  std::vector<ChainSpan> spans;
  for (std::size_t g = groupsBase; g < walk.groups.size(); ++g) {
    const detail::GroupRecord& group = walk.groups[g];
    if (group.open >= valueStart) {
      spans.push_back({group.open - valueStart, group.close - valueStart});
    }
  }
  // The value leaves the output, which from now on holds the translation.
  const std::string value = out.substr(valueStart);
  out.resize(valueStart);
  out[links.front()] = ',';
  walk.budget.checkGrowth(out.size(), 7);
  out.insert(start, "assign(");

  std::size_t nextSpan = 0;
  std::size_t from = 0;
  bool lastTargetHasGroup = false;
  for (std::size_t link = 1; link <= plan.normalLinks; ++link) {
    // Each link's value is trimmed as a block, so its target loses its
    // leading blanks; a target keeps those at its end.
    while (from < value.size() && isBlank(value[from])) ++from;
    const std::size_t to = links[link] - valueStart;
    const std::size_t spansBefore = nextSpan;
    walk.append(out, "assign(");
    writeChainPiece(out, walk, value, from, to, spans, nextSpan, mode, depth,
                    level + static_cast<int>(link) + 1);
    walk.append(out, ',');
    lastTargetHasGroup = nextSpan != spansBefore;
    from = to + 1;
  }
  if (plan.cut()) {
    // The next link's value lies beyond the bound: it becomes a marker of
    // that value as it stands, groupless.
    detail::translateBlockInto(out, walk, std::string_view(value).substr(from), depth, mode, true,
                               walk.nestingBound + 1);
  } else {
    // The last value keeps its leading blanks: it is no block of its own.
    writeChainPiece(out, walk, value, from, value.size(), spans, nextSpan,
                    lastTargetHasGroup ? TranslationMode::Exec : mode, depth,
                    level + static_cast<int>(links.size()));
  }
  // Each link's value is a block of one statement: in the Assign form it
  // ends with ";\r\n" (Linear never reaches here), in the others with
  // nothing.
  const std::string_view blockEnd = mode == TranslationMode::Assign ? ";\r\n" : "";
  for (std::size_t link = 1; link <= plan.normalLinks; ++link) {
    walk.append(out, ')');
    walk.append(out, blockEnd);
  }
  walk.append(out, ')');
}

// The statement after its groups are translated, with "=" rewritten where the
// host needs an expression. Kept out of line, like the helpers below, so that
// its temporaries do not widen the frame of every recursion level.
[[gnu::noinline]] void translateStatementInto(std::string& out, detail::Walk& walk,
                                              std::string_view statement, int depth,
                                              TranslationMode mode, bool nested, int level) {
  const std::size_t start = out.size();
  const std::size_t groupsBase = walk.groups.size();
  const bool recorded = walk.skipIdleTranslations && mayChain(statement, walk.budget);
  detail::translateGroupsInto(out, walk, statement, depth, mode, level, recorded);
  // The searches for "=" below read what was just written.
  walk.budget.chargeScan(out.size() - start);
  const std::size_t equals = out.find('=', start);
  const bool chained = equals != notFound && out.find('=', equals + 1) != notFound;
  bool rewrite = equals != notFound && (chained || nested);
  if (equals != notFound && !rewrite) {
    const std::string_view target = std::string_view(out).substr(start, equals - start);
    rewrite = contains(target, "megabuf[") || contains(target, "megabuf(");
  }
  if (!rewrite) {
    walk.groups.resize(groupsBase);
    return;
  }
  if (chained && recorded) {
    if (const std::optional<ChainPlan> plan = planChain(out, walk, start, groupsBase, level)) {
      writeChainDirectly(out, walk, start, groupsBase, *plan, depth, mode, level);
      walk.groups.resize(groupsBase);
      return;
    }
  }
  // "assign(" + target + "," + value + ")", where a value that holds another
  // "=" is translated once more, one level deeper.
  std::string value;
  if (chained) {
    value = out.substr(equals + 1);
    out.resize(equals + 1);
  }
  out[equals] = ',';
  walk.budget.checkGrowth(out.size(), 7);
  out.insert(start, "assign(");
  if (chained) detail::translateBlockInto(out, walk, value, depth, mode, true, level + 1);
  walk.append(out, ')');
  walk.groups.resize(groupsBase);
}

[[gnu::noinline]] void appendNestingMarker(std::string& out, const detail::Walk& walk,
                                           std::string_view code) {
  const std::string bound = std::to_string(walk.nestingBound);
  walk.budget.checkGrowth(out.size(), markers::nestingOpen.size() + bound.size() +
                                          markers::countClose.size() + markers::maskedSize(code) +
                                          markers::nestingClose.size());
  out.append(markers::nestingOpen).append(bound).append(markers::countClose);
  markers::appendMasked(out, code);
  out.append(markers::nestingClose);
}

// Pushes the statements of the block that are not blank, trimmed, and
// returns how many there are.
[[gnu::noinline]] std::size_t pushNonBlankStatements(std::string_view code,
                                                     detail::StatementStack& stack,
                                                     std::string& marker, WorkBudget& budget) {
  const std::size_t base = stack.size();
  detail::pushStatements(code, stack, marker, budget);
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

  // The most bytes before() or after() writes for one statement.
  std::size_t mostBytes() const {
    switch (kind_) {
      case Kind::Chained: return ChainWriter::mostBytes;
      case Kind::Summed: return 3 + indent_;
      case Kind::Terminated:
      case Kind::Separated: return 3;
    }
    return 0;
  }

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
    ++walk.cuts;
    appendNestingMarker(out, walk, code);
    return;
  }
  walk.budget.chargeScan(code.size());
  std::string marker;  // the statement that stands for an unbalanced block
  const std::size_t base = walk.stack.size();
  const std::size_t count = pushNonBlankStatements(code, walk.stack, marker, walk.budget);
  const StatementFrame frame(mode, nested, depth, count);
  for (std::size_t i = 0; i < count; ++i) {
    // Read afresh each time: the statements of deeper blocks are pushed
    // above this block's, and the list may move as it grows.
    const std::string_view statement = walk.stack[base + i];
    walk.budget.checkGrowth(out.size(), frame.mostBytes());
    frame.before(i, out);
    if (mode == TranslationMode::Linear) {
      // The statements as written: nothing below them needs translating.
      walk.append(out, statement);
    } else {
      translateStatementInto(out, walk, statement, depth, mode, nested, level);
    }
    walk.budget.checkGrowth(out.size(), frame.mostBytes());
    frame.after(i, out);
  }
  walk.stack.resize(base);
}

}  // namespace detail

std::string translateBlock(std::string_view code, int depth, TranslationMode mode, bool nested,
                           WorkBudget& budget, bool skipIdleTranslations) {
  std::string out;
  out.reserve(std::min(code.size() + code.size() / 4 + 16, budget.bounds().textSize));
  detail::Walk walk(budget, budget.bounds().nesting);
  walk.skipIdleTranslations = skipIdleTranslations;
  detail::translateBlockInto(out, walk, code, depth, mode, nested, 0);
  return out;
}

}  // namespace quorvane::reference
