#include "translate/statements/block_translator.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <new>
#include <optional>

#include "base/markers.h"
#include "base/text_utils.h"
#include "translate/statements/later_statements.h"
#include "translate/statements/nesting.h"
#include "translate/statements/sequence_chaining.h"
#include "translate/statements/statement_charges.h"
#include "translate/statements/written_words.h"

namespace quorvane {

namespace {

using detail::assignOpen;
using detail::plusBreak;
using detail::statementEnd;

// Whether `target` holds "megabuf[" or "megabuf(".
bool namesMegabuf(std::string_view target) {
  constexpr std::string_view name = "megabuf";
  for (std::size_t i = 0; i + name.size() < target.size(); ++i) {
    if (target[i] == 'm' && target.substr(i, name.size()) == name) {
      const char next = target[i + name.size()];
      if (next == '[' || next == '(') return true;
    }
  }
  return false;
}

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

// Whether the statement may be a chained assignment: it holds two "="
// outside its parentheses. Only then are its groups recorded.
bool mayBeChainedAssignment(std::string_view statement, WorkBudget& budget) {
  // Most statements hold at most one "=": a fast search settles those.
  const std::size_t first = statement.find('=');
  const std::size_t second = first == notFound ? notFound : statement.find('=', first + 1);
  detail::chargeChainTest(budget, statement.size(), second);
  if (second == notFound) return false;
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

struct ChainedGroupSpan {
  std::size_t open;
  std::size_t close;
  bool cut;  // a NESTING marker stands inside it
};

// How a chain is written directly: the positions of its "=" in out[start..]
// (every "=" there, since translated groups hold none), and how many links
// translate their value before one lies beyond the nesting bound and
// becomes a NESTING marker.
struct ChainedAssignmentPlan {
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

// Whether the mode translates in the Exec form: Exec, and any unknown value.
bool inExecForm(TranslationMode mode) {
  return mode != TranslationMode::Linear && mode != TranslationMode::Assign &&
         mode != TranslationMode::Plus;
}

// The plan, or none when the chain must go step by step.
std::optional<ChainedAssignmentPlan> planChainedAssignment(const detail::Output& out,
                                                           const detail::Walk& walk,
                                                           std::size_t start,
                                                           std::size_t groupsBase,
                                                           TranslationMode mode, int level) {
  // The plan reads the statement's translation about twice: for its "=",
  // and for the ")" and the depth of its groups.
  detail::chargeChainedAssignmentPlan(walk.budget, 2 * (out.size() - start));
  ChainedAssignmentPlan plan;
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
    if (out.view().substr(textFrom, group.open - textFrom).find(')') != notFound) {
      return std::nullopt;
    }
    textFrom = group.close + 1;
    if (group.open < plan.links.front()) continue;
    // A group in the value that a marker carries: in the Exec form every
    // translation of it is alike, and appendTranslatedAgain writes what they
    // leave;
    // in the others the form of each depends on where the statement's first
    // group stands at each link.
    if (plan.cut() && group.open > plan.links[plan.normalLinks]) {
      if (!inExecForm(mode)) return std::nullopt;
      continue;
    }
    // Every further translation of the group reads its translated text, in
    // which each "assign(" and "exec2(" is one more level; the last one must
    // stay within the bound, as the first did.
    // (In the Exec form appendTranslatedAgain writes what passes the bound.)
    if (!inExecForm(mode) && (group.cut || level + normal +
                                                   deepestParenthesis(out.view().substr(
                                                       group.open, group.close + 1 - group.open)) >
                                               walk.nestingBound)) {
      return std::nullopt;
    }
  }
  if (out.view().substr(textFrom).find(')') != notFound) return std::nullopt;
  return plan;
}

[[gnu::noinline]] void appendNestingMarker(detail::Output& out, const detail::Walk& walk,
                                           std::string_view code) {
  const markers::Marker marker = markers::nestedTooDeep(walk.nestingBound);
  walk.checkGrowth(out, marker.sizeCarrying(code));
  marker.appendCarrying(out, code);
}

// In the Exec form: a stretch of a chain as its last translation leaves it,
// from the stretch as the statement's own translation wrote it. Each link
// translates the groups in its value once more, one level deeper, and a
// translation in the Exec form does not change what one before it
// translated, but for the blanks around the arguments of the "assign(" the
// statement wrote. Each argument reaches its last translation with its
// groups' arguments at `argumentLevel`, after `later` translations that
// followed the statement's own. An argument that stays within the bound
// ends as that last translation leaves it; one that passes the bound at
// some translation becomes a marker of itself as the translation before
// left it, and is translated no more.
void appendTranslatedAgain(std::string& out, std::string_view text, int argumentLevel, int later,
                           int bound, const markers::Marker& marker, WorkBudget& budget) {
  budget.chargeScan(text.size());
  budget.checkGrowth(out.size(), text.size());
  const auto appendArgument = [&](std::string_view argument) {
    if (argumentLevel <= bound) {
      appendTranslatedAgain(out, later > 0 ? trimmed(argument) : argument, argumentLevel + 1, later,
                            bound, marker, budget);
      return;
    }
    // The translation at which the argument first stood past the bound; at
    // the statement's own one it became a marker already.
    const int cut = bound - (argumentLevel - later) + 1;
    if (cut <= 0) {
      out.append(argument);
      return;
    }
    std::string inner;
    appendTranslatedAgain(inner, cut > 1 ? trimmed(argument) : argument, bound + 1, cut - 1, bound,
                          marker, budget);
    budget.checkGrowth(out.size(), marker.sizeCarrying(inner));
    marker.appendCarrying(out, inner);
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '(') {
      out.push_back(text[i]);
      continue;
    }
    out.push_back('(');
    long depth = 0;
    std::size_t argumentStart = i + 1;
    std::size_t j = i + 1;
    for (; j < text.size(); ++j) {
      const char byte = text[j];
      if (byte == '(') {
        ++depth;
      } else if (byte == ')') {
        if (depth-- == 0) break;
      } else if (byte == ',' && depth == 0) {
        appendArgument(text.substr(argumentStart, j - argumentStart));
        out.push_back(',');
        argumentStart = j + 1;
      }
    }
    appendArgument(text.substr(argumentStart, j - argumentStart));
    if (j < text.size()) out.push_back(')');
    i = j;
  }
}

// The arguments of one group, translated as blocks again: those of the
// group's translated text, cut at its commas.
void writeArgumentsAgain(detail::Output& out, detail::Walk& walk, std::string_view inside,
                         int depth, TranslationMode mode, int level) {
  detail::chargeGroupSearch(walk.budget, inside.size());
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
void writeChainedPiece(detail::Output& out, detail::Walk& walk, std::string_view value,
                       std::size_t from, std::size_t to, const std::vector<ChainedGroupSpan>& spans,
                       std::size_t& nextSpan, TranslationMode firstMode, int depth, int level,
                       int later) {
  std::size_t position = from;
  TranslationMode mode = firstMode;
  for (; nextSpan < spans.size() && spans[nextSpan].open < to; ++nextSpan) {
    const ChainedGroupSpan& span = spans[nextSpan];
    const std::string_view group = value.substr(span.open, span.close + 1 - span.open);
    if (inExecForm(mode) &&
        (span.cut || level - 1 + deepestParenthesis(group) > walk.nestingBound)) {
      // What the translations leave of it where they pass the bound.
      walk.append(out, value.substr(position, span.open - position));
      std::string written;
      appendTranslatedAgain(written, group, level, later, walk.nestingBound,
                            markers::nestedTooDeep(walk.nestingBound), walk.budget);
      walk.append(out, written);
    } else {
      walk.append(out, value.substr(position, span.open + 1 - position));
      writeArgumentsAgain(out, walk, value.substr(span.open + 1, span.close - span.open - 1),
                          depth + 1, mode, level);
      walk.append(out, ')');
    }
    position = span.close + 1;
    mode = TranslationMode::Exec;
  }
  walk.append(out, value.substr(position, to - position));
}

// Writes the chain planned for out[start..] as the step-by-step translation
// would, translating each group once more at most.
void writeChainedAssignmentDirectly(detail::Output& out, detail::Walk& walk, std::size_t start,
                                    std::size_t groupsBase, const ChainedAssignmentPlan& plan,
                                    int depth, TranslationMode mode, int level) {
  const std::vector<std::size_t>& links = plan.links;
  const std::size_t valueStart = links.front() + 1;
  std::vector<ChainedGroupSpan> spans;
  for (std::size_t g = groupsBase; g < walk.groups.size(); ++g) {
    const detail::GroupRecord& group = walk.groups[g];
    if (group.open >= valueStart) {
      spans.push_back({group.open - valueStart, group.close - valueStart, group.cut});
    }
  }
  // The value leaves the output, which from now on holds the translation.
  const std::string value(out.view().substr(valueStart));
  out.truncate(valueStart);
  out[links.front()] = ',';
  walk.checkGrowth(out, assignOpen.size());
  out.insert(start, assignOpen);

  std::size_t nextSpan = 0;
  std::size_t from = 0;
  bool lastTargetHasGroup = false;
  for (std::size_t link = 1; link <= plan.normalLinks; ++link) {
    // Each link's value is trimmed as a block, so its target loses its
    // leading blanks; a target keeps those at its end.
    while (from < value.size() && trimsAway(value[from])) ++from;
    const std::size_t to = links[link] - valueStart;
    const std::size_t spansBefore = nextSpan;
    walk.append(out, assignOpen);
    writeChainedPiece(out, walk, value, from, to, spans, nextSpan, mode, depth,
                      level + static_cast<int>(link) + 1, static_cast<int>(link));
    walk.append(out, ',');
    lastTargetHasGroup = nextSpan != spansBefore;
    from = to + 1;
  }
  if (plan.cut()) {
    // The next link's value lies beyond the bound: it becomes a marker of
    // that value as the translations before it left it.
    // Its groups' arguments stood at the bound at the last link before.
    std::string carried;
    appendTranslatedAgain(carried, std::string_view(value).substr(from), walk.nestingBound + 1,
                          static_cast<int>(plan.normalLinks), walk.nestingBound,
                          markers::nestedTooDeep(walk.nestingBound), walk.budget);
    ++walk.cuts;
    appendNestingMarker(out, walk, carried);
  } else {
    // The last value keeps its leading blanks: it is no block of its own.
    writeChainedPiece(out, walk, value, from, value.size(), spans, nextSpan,
                      lastTargetHasGroup ? TranslationMode::Exec : mode, depth,
                      level + static_cast<int>(links.size()), static_cast<int>(links.size()) - 1);
  }
  // Each link's value is a block of one statement: in the Assign form it
  // ends with ";\r\n" (Linear never reaches here), in the others with
  // nothing.
  const std::string_view blockEnd = mode == TranslationMode::Assign ? statementEnd : "";
  for (std::size_t link = 1; link <= plan.normalLinks; ++link) {
    walk.append(out, ')');
    walk.append(out, blockEnd);
  }
  walk.append(out, ')');
}

// The rest of a statement's translation once its groups are written to
// out[start..]: "=" rewritten where the host needs an expression. `equals`
// is the first "=" written there, or notFound; `chained` tells whether
// another follows it. Kept out of line, like the helpers below, so that its
// temporaries do not widen the frame of every recursion level.
[[gnu::noinline]] void rewriteAssignmentInto(detail::Output& out, detail::Walk& walk,
                                             std::size_t start, std::size_t groupsBase,
                                             std::size_t equals, bool chained, bool recorded,
                                             int depth, TranslationMode mode, bool nested,
                                             int level) {
  bool rewrite = equals != notFound && (chained || nested);
  if (equals != notFound && !rewrite) {
    rewrite = namesMegabuf(out.view().substr(start, equals - start));
  }
  if (!rewrite) {
    walk.groups.resize(groupsBase);
    return;
  }
  if (chained && recorded) {
    if (const std::optional<ChainedAssignmentPlan> plan =
            planChainedAssignment(out, walk, start, groupsBase, mode, level)) {
      writeChainedAssignmentDirectly(out, walk, start, groupsBase, *plan, depth, mode, level);
      walk.groups.resize(groupsBase);
      return;
    }
  }
  // "assign(" + target + "," + value + ")", where a value that holds another
  // "=" is translated once more, one level deeper.
  std::string value;
  if (chained) {
    value = out.view().substr(equals + 1);
    out.truncate(equals + 1);
  }
  out[equals] = ',';
  walk.checkGrowth(out, assignOpen.size());
  out.insert(start, assignOpen);
  if (chained) detail::translateBlockInto(out, walk, value, depth, mode, true, level + 1);
  walk.append(out, ')');
  walk.groups.resize(groupsBase);
}

// The statement after its groups are translated, with "=" rewritten where the
// host needs an expression: the translation of a statement that no index
// describes.
[[gnu::noinline]] void translateStatementInto(detail::Output& out, detail::Walk& walk,
                                              std::string_view statement, int depth,
                                              TranslationMode mode, bool nested, int level) {
  const std::size_t start = out.size();
  const std::size_t groupsBase = walk.groups.size();
  const bool recorded =
      walk.writesChainsDirectly() && mayBeChainedAssignment(statement, walk.budget);
  detail::translateGroupsInto(out, walk, statement, depth, mode, level, recorded);
  // The searches for "=" below read what was just written.
  detail::chargeEqualsSearch(walk.budget, out.size() - start);
  const std::size_t equals = out.find('=', start);
  const bool chained = equals != notFound && out.find('=', equals + 1) != notFound;
  rewriteAssignmentInto(out, walk, start, groupsBase, equals, chained, recorded, depth, mode,
                        nested, level);
}

// What goes around each translated statement in the form the mode asks for.
class StatementFrame {
 public:
  StatementFrame(TranslationMode mode, bool nested, int depth, std::size_t count)
      : kind_(kindOf(mode, nested)),
        indent_(depth > 0 ? static_cast<std::size_t>(depth) : 0),
        sequence_(count) {}

  // The most bytes before() or after() writes for one statement.
  std::size_t mostBytes() const {
    switch (kind_) {
      case Kind::ExecSequence: return SequenceChainWriter::mostBytes;
      case Kind::Summed: return plusBreak.size() + indent_;
      case Kind::Terminated:
      case Kind::Separated: return statementEnd.size();
    }
    return 0;
  }

  void before(std::size_t index, detail::Output& out) const {
    switch (kind_) {
      case Kind::Terminated: return;
      case Kind::ExecSequence: sequence_.begin(index, out); return;
      case Kind::Summed:
        if (index > 0) {
          out.append(plusBreak);
          out.append(indent_, ' ');
        }
        return;
      case Kind::Separated:
        if (index > 0) out.append(statementEnd);
        return;
    }
  }

  void after(std::size_t index, detail::Output& out) const {
    if (kind_ == Kind::Terminated) out.append(statementEnd);
    if (kind_ == Kind::ExecSequence) sequence_.end(index, out);
  }

 private:
  enum class Kind {
    Terminated,    // each followed by ";\r\n": Linear and Assign
    ExecSequence,  // one exec3(/exec2( sequence chain: Exec, nested
    Summed,        // joined by "+", a line end and the indent: Plus, nested
    Separated,     // joined by ";\r\n": Exec and Plus at the outermost level
  };

  static Kind kindOf(TranslationMode mode, bool nested) {
    switch (mode) {
      case TranslationMode::Linear:
      case TranslationMode::Assign: return Kind::Terminated;
      case TranslationMode::Plus: return nested ? Kind::Summed : Kind::Separated;
      case TranslationMode::Exec:
      default: return nested ? Kind::ExecSequence : Kind::Separated;  // also an unknown mode
    }
  }

  Kind kind_;
  std::size_t indent_;
  SequenceChainWriter sequence_;
};

// ---- Blocks and statements ----
//
// A block is indexed once (translate/block_structure.h) and translated with
// its index: each level visits only the tokens of its own level and passes
// over a group from its "(" to its ")" in one step. Within a statement that
// is not irregular every group closes at the ")" that matches its "(", so
// translateGroupsInto would find the same groups and commas as the index
// does.
//
// One way translates a block: its statements are found (cut from its text,
// or, for an argument of an indexed statement, from the tokens of its
// level) and handed to translatePiecesInto. Statements go one of two ways:
// from the index, or from their text (translateStatementInto). The second
// stays for the statements the index cannot describe: an irregular one,
// whose groups close elsewhere than its tokens say, and one whose tokens
// would not fit in the memory the index may take. Both charge the budget
// through statement_charges.h, at the same points, so that bounds end the
// same translations. An argument without tokens has a way of its own,
// translatePlainArgumentInto, for speed alone: it is the common case
// (`f(a,b)`), and it writes what the two others write for it.

using detail::Token;

void translateArgumentInto(detail::Output& out, detail::Walk& walk, detail::IndexedBlock& block,
                           std::size_t firstToken, std::size_t endToken, std::size_t begin,
                           std::size_t end, bool semicolons, int depth, TranslationMode mode,
                           bool nested, int level);

// How many "=" the statement holds outside its parentheses: 0, 1, or 2 for
// two or more.
int countEqualsAtItsLevel(const detail::BlockIndex& index, const detail::Piece& piece) {
  int equals = 0;
  for (std::size_t t = piece.firstToken; t < piece.endToken;) {
    const Token token = index.tokens[t];
    if (token.kind() == Token::Open) {
      t = token.closeToken() + 1;
      continue;
    }
    if (token.kind() == Token::Equals && ++equals == 2) return 2;
    ++t;
  }
  return equals;
}

// translateBlockInto for an argument, text[begin, end), that holds no token:
// at most one statement, without groups or "=", written as it stands.
[[gnu::always_inline]] inline void translatePlainArgumentInto(
    detail::Output& out, detail::Walk& walk, std::string_view text, std::size_t begin,
    std::size_t end, int depth, TranslationMode mode, int level) {
  if (level > walk.nestingBound) {
    ++walk.cuts;
    appendNestingMarker(out, walk, text.substr(begin, end - begin));
    return;
  }
  detail::chargeBlockRead(walk.budget, end - begin);
  detail::chargeStatementKept(walk.budget, walk.statementsInView());
  while (begin < end && trimsAway(text[begin])) ++begin;
  while (end > begin && trimsAway(text[end - 1])) --end;
  if (begin == end) return;
  const StatementFrame frame(mode, true, depth, 1);
  const std::string_view statement = text.substr(begin, end - begin);
  walk.checkGrowth(out, frame.mostBytes());
  frame.before(0, out);
  // What the test for a chained assignment and the search for "=" read:
  // the statement holds no "=".
  const bool translated = mode != TranslationMode::Linear;
  if (translated && walk.writesChainsDirectly()) {
    detail::chargeChainTest(walk.budget, statement.size(), notFound);
  }
  walk.append(out, statement);
  if (translated) detail::chargeEqualsSearch(walk.budget, statement.size());
  walk.checkGrowth(out, frame.mostBytes());
  frame.after(0, out);
}

// translateStatementInto for a statement that is not irregular.
void translateIndexedStatementInto(detail::Output& out, detail::Walk& walk,
                                   detail::IndexedBlock& block, const detail::Piece& piece,
                                   int depth, TranslationMode mode, bool nested, int level) {
  const std::string_view text = block.text;
  const std::size_t start = out.size();
  const std::size_t groupsBase = walk.groups.size();
  // The "=" anywhere in the statement, and what the test for a chained
  // assignment reads and finds.
  const std::size_t first = block.firstEqualsFrom(walk.index, piece.begin);
  const bool anyEquals = first < block.equalsEnd && walk.index.equals[first] < piece.end;
  const bool twoEquals =
      anyEquals && first + 1 < block.equalsEnd && walk.index.equals[first + 1] < piece.end;
  // Needed for an "assign(" written ahead, or for a chain.
  const bool direct = walk.writesChainsDirectly();
  const int equalsAtItsLevel =
      anyEquals && (nested || (twoEquals && direct)) ? countEqualsAtItsLevel(walk.index, piece) : 0;
  const bool recorded = direct && twoEquals && equalsAtItsLevel == 2;
  // A nested assignment that is not chained becomes "assign(" + target +
  // "," + value + ")": its "assign(" is written ahead.
  const bool assignsAhead = nested && equalsAtItsLevel == 1;
  if (assignsAhead) {
    out.append(assignOpen);
    walk.ahead += assignOpen.size();
  }
  // The groups, as translateGroupsInto writes them. A translated group holds
  // no "=", so the "=" of the output are those at the statement's level.
  std::size_t copied = piece.begin;  // the text before it is written
  std::size_t ownBytes = 0;          // the statement's bytes outside its groups
  std::size_t equals = notFound;
  bool chained = false;
  TranslationMode groupMode = mode;
  for (std::size_t t = piece.firstToken; t < piece.endToken;) {
    const Token token = walk.index.tokens[t];
    if (token.kind() != Token::Open) {
      if (token.kind() == Token::Equals) {
        if (equals == notFound) {
          equals = out.size() + (token.position() - copied);
        } else {
          chained = true;
        }
      }
      ++t;
      continue;
    }
    const std::size_t open = token.position();
    const std::size_t closeToken = token.closeToken();
    const std::size_t close = walk.index.tokens[closeToken].position();
    const bool semicolons = token.hasSemicolon();
    // The index finds the group's ")" without reading its inside.
    detail::chargeGroupSearch(walk.budget, open + 1 - copied);
    ownBytes += open + 1 - copied;
    walk.append(out, text.substr(copied, open + 1 - copied));
    const std::size_t openAt = out.size() - 1;
    const int cutsBefore = walk.cuts;
    // The arguments, cut at the commas of the group's own level.
    std::size_t argumentStart = open + 1;
    std::size_t argumentToken = t + 1;
    for (;;) {
      std::size_t u = argumentToken;
      while (u < closeToken) {
        const Token inner = walk.index.tokens[u];
        if (inner.kind() == Token::Open) {
          u = inner.closeToken() + 1;
        } else if (inner.kind() == Token::Comma) {
          break;
        } else {
          ++u;
        }
      }
      const std::size_t argumentEnd = u < closeToken ? walk.index.tokens[u].position() : close;
      if (argumentToken == u) {
        translatePlainArgumentInto(out, walk, text, argumentStart, argumentEnd, depth + 1,
                                   groupMode, level + 1);
      } else {
        translateArgumentInto(out, walk, block, argumentToken, u, argumentStart, argumentEnd,
                              semicolons, depth + 1, groupMode, true, level + 1);
      }
      if (u == closeToken) break;
      walk.append(out, ',');
      argumentStart = argumentEnd + 1;
      argumentToken = u + 1;
    }
    walk.append(out, ')');
    if (recorded) {
      detail::chargeGroupRemembered<detail::GroupRecord>(walk.budget, walk.groups.size());
      walk.groups.push_back({openAt, out.size() - 1, walk.cuts != cutsBefore});
    }
    copied = close + 1;
    t = closeToken + 1;
    groupMode = TranslationMode::Exec;
  }
  walk.append(out, text.substr(copied, piece.end - copied));
  ownBytes += piece.end - copied;
  // The index knows where the statement's "=" lie: the test for a chained
  // assignment and the search for "=" read its own bytes, not its groups.
  if (direct) {
    const std::size_t second =
        twoEquals ? std::min<std::size_t>(walk.index.equals[first + 1] - piece.begin, ownBytes)
                  : notFound;
    detail::chargeChainTest(walk.budget, ownBytes, second);
  }
  detail::chargeEqualsSearch(walk.budget, ownBytes);
  if (assignsAhead) {
    // As rewriteAssignmentInto rewrites it.
    out[equals] = ',';
    walk.checkGrowth(out, assignOpen.size());
    walk.ahead -= assignOpen.size();
    walk.append(out, ')');
    return;
  }
  // Without "=" no group was recorded, and nothing is rewritten.
  if (equals == notFound) return;
  rewriteAssignmentInto(out, walk, start, groupsBase, equals, chained, recorded, depth, mode,
                        nested, level);
}

// Translates one statement of an indexed block in the frame of its block.
inline void translatePieceInto(detail::Output& out, detail::Walk& walk, detail::IndexedBlock& block,
                               const detail::Piece& piece, const StatementFrame& frame,
                               std::size_t i, int depth, TranslationMode mode, bool nested,
                               int level) {
  walk.checkGrowth(out, frame.mostBytes());
  frame.before(i, out);
  if (mode == TranslationMode::Linear) {
    // The statements as written: nothing below them needs translating.
    walk.append(out, block.text.substr(piece.begin, piece.end - piece.begin));
  } else if (piece.irregular) {
    translateStatementInto(out, walk, block.text.substr(piece.begin, piece.end - piece.begin),
                           depth, mode, nested, level);
  } else {
    translateIndexedStatementInto(out, walk, block, piece, depth, mode, nested, level);
  }
  walk.checkGrowth(out, frame.mostBytes());
  frame.after(i, out);
}

// The end of the run of pieces that begins with piece `runStart` of the
// block's pieces from `firstPiece` on, `count` of them: about runBytes
// long, so that its tokens stay in the caches.
std::size_t runEndFrom(const detail::BlockIndex& index, std::size_t firstPiece,
                       std::size_t runStart, std::size_t count) {
  constexpr std::size_t runBytes = 32 * 1024;
  std::size_t runEnd = runStart + 1;
  const std::size_t from = index.pieces[firstPiece + runStart].begin;
  while (runEnd < count && index.pieces[firstPiece + runEnd].end - from <= runBytes) ++runEnd;
  return runEnd;
}

// Translates the pieces [from, to) of a block, its pieces from `firstPiece`
// on, in its frame. With `indexRuns` the pieces have no tokens yet (the block
// was cut from its text): they are indexed a run at a time, and `from` and
// `to` are where runs begin (or the count); a run whose index would not fit
// goes the way of the text.
[[gnu::noinline]] void translateRunsInto(detail::Output& out, detail::Walk& walk,
                                         detail::IndexedBlock& block, std::size_t firstPiece,
                                         std::size_t from, std::size_t to, bool indexRuns,
                                         const StatementFrame& frame, int depth,
                                         TranslationMode mode, bool nested, int level) {
  const std::size_t count = walk.index.pieces.size() - firstPiece;
  for (std::size_t runStart = from; runStart < to;) {
    std::size_t runEnd = to;
    bool indexed = true;
    if (indexRuns) {
      runEnd = runEndFrom(walk.index, firstPiece, runStart, count);
      indexed = mode != TranslationMode::Linear &&
                indexPieces(walk.index, block, firstPiece + runStart, firstPiece + runEnd,
                            walk.nestingBound - level, detail::indexLimitFor(walk.budget.bounds()));
      if (!indexed && mode != TranslationMode::Linear) ++walk.unindexedRuns;
    }
    for (std::size_t i = runStart; i < runEnd; ++i) {
      // Copied: the pieces of deeper blocks are pushed above this block's,
      // and the stack may move as it grows.
      detail::Piece piece = walk.index.pieces[firstPiece + i];
      if (!indexed) piece.irregular = true;  // without an index, the way of the text
      translatePieceInto(out, walk, block, piece, frame, i, depth, mode, nested, level);
    }
    if (indexRuns && indexed) dropTokens(walk.index, block);
    runStart = runEnd;
  }
}

bool translateWithHelperInto(detail::Output& out, detail::Walk& walk, detail::IndexedBlock& block,
                             std::size_t firstPiece, const StatementFrame& frame, int depth,
                             TranslationMode mode, bool nested, int level, StatementHelper& helper);

// Translates the statements of one block, the pieces from `firstPiece` on,
// in the form the mode asks for, and drops them. With `indexRuns` the
// pieces have no tokens yet (the block was cut from its text): they are
// indexed a run at a time (see translateRunsInto). A helper, when given,
// may translate the later statements (see StatementHelper).
void translatePiecesInto(detail::Output& out, detail::Walk& walk, detail::IndexedBlock& block,
                         std::size_t firstPiece, bool indexRuns, int depth, TranslationMode mode,
                         bool nested, int level, StatementHelper* helper = nullptr) {
  const std::size_t count = walk.index.pieces.size() - firstPiece;
  const StatementFrame frame(mode, nested, depth, count);
  if (!threadsMayHelp || helper == nullptr || !indexRuns ||
      !translateWithHelperInto(out, walk, block, firstPiece, frame, depth, mode, nested, level,
                               *helper)) {
    translateRunsInto(out, walk, block, firstPiece, 0, count, indexRuns, frame, depth, mode, nested,
                      level);
  }
  walk.index.pieces.truncate(firstPiece);
}

// The most bytes a growth check of the translator asks for beyond what it
// then writes: only a statement's frame is checked for more than it may
// write, and its indent is at most the nesting bound.
std::size_t mostExcessOfAGrowthCheck(int nestingBound) {
  return std::max({SequenceChainWriter::mostBytes, statementEnd.size(), plusBreak.size()}) +
         static_cast<std::size_t>(std::max(nestingBound, 0)) + 2;
}

// The piece from which the helper translates a block's statements: where a
// run begins, near the end of the caller's share of the text; `count` when
// the block is not to be cut.
std::size_t laterStatementsFrom(const detail::BlockIndex& index, const detail::IndexedBlock& block,
                                std::size_t firstPiece, std::size_t count,
                                const StatementHelper& helper) {
  const std::size_t text = block.text.size();
  const double share = std::clamp(helper.callerShare, 0.0, 1.0);
  const auto callersEnd = static_cast<std::size_t>(share * static_cast<double>(text));
  std::size_t runStart = 0;
  while (runStart < count && index.pieces[firstPiece + runStart].begin < callersEnd) {
    runStart = runEndFrom(index, firstPiece, runStart, count);
  }
  return runStart;
}

// translateRunsInto for every piece of an outermost block that is not
// nested (translateBlockInto hands the helper to no other block), with the
// later statements translated beside by the helper where that pays; false,
// with nothing written, when the block is not cut.
bool translateWithHelperInto(detail::Output& out, detail::Walk& walk, detail::IndexedBlock& block,
                             std::size_t firstPiece, const StatementFrame& frame, int depth,
                             TranslationMode mode, bool nested, int level,
                             StatementHelper& helper) {
  // Only statements that stand side by side in the output can be
  // translated apart: a nested block's are chained into one expression.
  if (helper.work == nullptr || nested || mode == TranslationMode::Linear ||
      block.text.size() < helper.smallestBlock) {
    return false;
  }
  const std::size_t count = walk.index.pieces.size() - firstPiece;
  const std::size_t split = laterStatementsFrom(walk.index, block, firstPiece, count, helper);
  if (split == 0 || split >= count) return false;
  const std::size_t laterBytes = block.text.size() - walk.index.pieces[firstPiece + split].begin;
  std::optional<detail::LaterStatements> later;
  std::function<void()> translateLater;
  try {
    later.emplace(walk, block, firstPiece, split,
                  translationRoom(laterBytes, walk.budget.bounds()));
    translateLater = [&] {
      try {
        translateRunsInto(later->out(), later->walk(), later->block(), firstPiece, split, count,
                          true, frame, depth, mode, nested, level);
        later->completed();
      } catch (...) {
        // Whatever ended the helper's translation, the caller translates
        // the later statements itself and meets it there, if at all.
      }
    };
  } catch (const std::bad_alloc&) {
    return false;  // the translation goes on without a helper
  }
  if (!helper.work->start(translateLater)) return false;
  {
    // Waits for the helper on every way out, before `later` goes.
    const FinishedOnExit helped(helper.work);
    translateRunsInto(out, walk, block, firstPiece, 0, split, true, frame, depth, mode, nested,
                      level);
  }
  if (later->takeInto(out, walk, mostExcessOfAGrowthCheck(walk.nestingBound))) {
    ++helper.blocksHelped;
  } else {
    translateRunsInto(out, walk, block, firstPiece, split, count, true, frame, depth, mode, nested,
                      level);
  }
  return true;
}

// translateBlockInto for text[begin, end) of an indexed block, an argument
// of a group in a statement that is not irregular, with the tokens
// [firstToken, endToken); `semicolons` tells whether a ";" may lie at its
// level. Its statements are cut at the ";" tokens of its level.
void translateArgumentInto(detail::Output& out, detail::Walk& walk, detail::IndexedBlock& block,
                           std::size_t firstToken, std::size_t endToken, std::size_t begin,
                           std::size_t end, bool semicolons, int depth, TranslationMode mode,
                           bool nested, int level) {
  const std::string_view text = block.text;
  if (level > walk.nestingBound) {
    ++walk.cuts;
    appendNestingMarker(out, walk, text.substr(begin, end - begin));
    return;
  }
  const std::size_t held = walk.statementsInView();
  // The statements, each counted as kept in view; cutting them reads the
  // tokens of this level, which their statements charge as their own bytes. The first one stays
  // aside until a second one comes.
  const std::size_t firstPiece = walk.index.pieces.size();
  std::size_t cut = 0;
  std::size_t kept = 0;
  detail::Piece single{};
  const auto push = [&](std::size_t from, std::size_t to, std::size_t fromToken,
                        std::size_t toToken) {
    detail::chargeStatementKept(walk.budget, held + cut);
    ++cut;
    while (from < to && trimsAway(text[from])) ++from;
    while (to > from && trimsAway(text[to - 1])) --to;
    if (from == to) return;
    const detail::Piece piece{static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(to),
                              static_cast<std::uint32_t>(fromToken),
                              static_cast<std::uint32_t>(toToken), false};
    if (kept == 0) {
      single = piece;
    } else {
      if (kept == 1) walk.index.pieces.push(single);
      walk.index.pieces.push(piece);
    }
    ++kept;
  };
  std::size_t pieceStart = begin;
  std::size_t pieceToken = firstToken;
  if (semicolons) {
    const Token* const tokens = walk.index.tokens.data();
    for (std::size_t t = firstToken; t < endToken;) {
      const Token token = tokens[t];
      if (token.kind() == Token::Open) {
        t = token.closeToken() + 1;
        continue;
      }
      if (token.kind() == Token::Semicolon) {
        push(pieceStart, token.position(), pieceToken, t);
        pieceStart = token.position() + 1;
        pieceToken = t + 1;
      }
      ++t;
    }
  }
  push(pieceStart, end, pieceToken, endToken);
  if (kept == 1) {
    const StatementFrame frame(mode, nested, depth, 1);
    ++walk.statementsAside;
    translatePieceInto(out, walk, block, single, frame, 0, depth, mode, nested, level);
    --walk.statementsAside;
  } else if (kept > 1) {
    translatePiecesInto(out, walk, block, firstPiece, false, depth, mode, nested, level);
  }
}

// translateBlockInto for a block whose parentheses do not balance: it
// becomes one statement, the marker that carries it. The statements cut
// before its final count was known were counted as kept in view, as its
// marker is.
[[gnu::noinline]] void translateUnbalancedBlockInto(detail::Output& out, detail::Walk& walk,
                                                    std::string_view code,
                                                    const detail::IndexedBlock& block, int depth,
                                                    TranslationMode mode, bool nested, int level) {
  detail::chargeBlockRead(walk.budget, code.size());
  const std::size_t held = walk.index.pieces.size();
  for (std::size_t i = 0; i < block.statementCount; ++i) {
    detail::chargeStatementKept(walk.budget, held + i);
  }
  const markers::Marker marker = markers::unbalancedBlock(block.finalCount);
  const std::size_t size = marker.sizeCarrying(code);
  walk.budget.checkTextSize(size);
  std::string statement;
  statement.reserve(size);
  marker.appendCarrying(statement, code);
  detail::chargeStatementKept(walk.budget, held);
  const StatementFrame frame(mode, nested, depth, 1);
  walk.checkGrowth(out, frame.mostBytes());
  frame.before(0, out);
  if (mode == TranslationMode::Linear) {
    walk.append(out, statement);
  } else {
    translateStatementInto(out, walk, statement, depth, mode, nested, level);
  }
  walk.checkGrowth(out, frame.mostBytes());
  frame.after(0, out);
}

}  // namespace

namespace detail {

void translateBlockInto(Output& out, Walk& walk, std::string_view code, int depth,
                        TranslationMode mode, bool nested, int level) {
  if (level > walk.nestingBound) {
    ++walk.cuts;
    appendNestingMarker(out, walk, code);
    return;
  }
  const std::size_t held = walk.statementsInView();
  IndexedBlock block;
  // Counted as kept in view without the statement a block of one keeps
  // aside: stricter counts follow once the block is known to balance.
  splitBlock(code, walk.index, walk.budget, walk.index.pieces.size(), block);
  if (block.finalCount != 0) {
    translateUnbalancedBlockInto(out, walk, code, block, depth, mode, nested, level);
    return;
  }
  chargeBlockRead(walk.budget, code.size());
  for (std::size_t i = 0; i < block.statementCount; ++i) chargeStatementKept(walk.budget, held + i);
  translatePiecesInto(out, walk, block, block.piecesBase, true, depth, mode, nested, level,
                      level == 0 ? walk.helper : nullptr);
  dropBlock(walk.index, block);
}

}  // namespace detail

std::size_t translationRoom(std::size_t codeSize, const TranslationBounds& bounds) {
  return std::min(codeSize + codeSize / 4 + 16, std::max(codeSize, bounds.textSize));
}

std::string translateBlock(std::string_view code, int depth, TranslationMode mode, bool nested,
                           WorkBudget& budget) {
  return translateBlock(code, depth, mode, nested, budget, std::string());
}

std::string translateBlock(std::string_view code, int depth, TranslationMode mode, bool nested,
                           WorkBudget& budget, std::string room) {
  StatementHelper none;
  return translateBlock(code, depth, mode, nested, budget, std::move(room), none);
}

std::string translateBlock(std::string_view code, int depth, TranslationMode mode, bool nested,
                           WorkBudget& budget, std::string room, StatementHelper& helper) {
  detail::Output out(std::move(room), translationRoom(code.size(), budget.bounds()));
  detail::Walk walk(budget, budget.bounds().nesting);
  walk.helper = &helper;
  detail::translateBlockInto(out, walk, code, depth, mode, nested, 0);
  return std::move(out).take();
}

}  // namespace quorvane
