#include "translate/statements/statements.h"

#include <algorithm>
#include <array>

#include "base/markers.h"
#include "base/text_utils.h"
#include "translate/statements/nesting.h"

namespace quorvane {

namespace {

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
                    WorkBudget& budget, std::size_t heldElsewhere) {
  const std::size_t base = stack.size();
  // The statements kept in view count against the text size by their size
  // in memory: a block of a few million ";" would otherwise cost far more
  // memory as views than as text.
  const auto push = [&](std::string_view statement) {
    budget.chargeItem();
    budget.checkTextSize((heldElsewhere + stack.size() + 1) * sizeof(std::string_view));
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

void translateGroupsInto(Output& out, Walk& walk, std::string_view statement, int depth,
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
      walk.checkGrowth(out, markers::unclosedGroupOpen.size() + markers::maskedSize(rest) +
                                markers::bracketsClose.size());
      std::string masked;
      markers::appendMasked(masked, rest);
      out.append(markers::unclosedGroupOpen);
      out.append(masked);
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

std::vector<std::string> splitStatements(std::string_view code) {
  detail::StatementStack views;
  std::string marker;
  WorkBudget budget{TranslationBounds{}};
  detail::pushStatements(code, views, marker, budget);
  return {views.begin(), views.end()};
}

std::string translateGroups(std::string_view statement, int depth, TranslationMode mode,
                            int nestingBound) {
  detail::Output out;
  TranslationBounds bounds;
  bounds.nesting = nestingBound;
  WorkBudget budget(bounds);
  detail::Walk walk(budget, nestingBound);
  detail::translateGroupsInto(out, walk, statement, depth, mode, 0, false);
  return std::move(out).take();
}

}  // namespace quorvane
