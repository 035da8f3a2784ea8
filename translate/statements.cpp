#include "translate/statements.h"

#include <algorithm>
#include <array>

#include "base/markers.h"
#include "base/text_utils.h"
#include "translate/nesting.h"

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

void pushStatements(std::string_view block, StatementStack& stack, std::string& marker) {
  const std::size_t base = stack.size();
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
      stack.push_back(block.substr(pieceStart, i - pieceStart));
      pieceStart = i + 1;
    }
  }
  if (depth == 0) {
    stack.push_back(block.substr(pieceStart));
    return;
  }
  stack.resize(base);
  marker.assign(markers::bracketsOpen).append(std::to_string(depth)).append(markers::countClose);
  markers::appendMasked(marker, block);
  marker.append(markers::maskedSemicolon).append(markers::bracketsClose);
  stack.push_back(marker);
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
GroupShape shapeOfGroup(std::string_view rest, std::size_t open) {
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
        return shape;
      }
    } else if (c == ',' && count == groupLevel) {
      shape.commas.push_back(i);
    }
  }
  return shape;
}

}  // namespace

void translateGroupsInto(std::string& out, Walk& walk, std::string_view statement, int depth,
                         TranslationMode mode, int level) {
  // Loops over the groups of the statement; each group's arguments recurse
  // one level deeper, the rest of the statement does not.
  std::string_view rest = statement;
  TranslationMode groupMode = mode;
  for (;;) {
    const std::size_t open = rest.find('(');
    if (open == notFound) {
      out.append(rest);
      return;
    }
    const GroupShape shape = shapeOfGroup(rest, open);
    if (shape.close == notFound) {
      out.append(markers::unclosedGroupOpen);
      markers::appendMasked(out, rest);
      out.append(markers::bracketsClose);
      return;
    }
    out.append(rest.substr(0, open + 1));
    std::size_t argStart = open + 1;
    for (std::size_t comma : shape.commas) {
      translateBlockInto(out, walk, rest.substr(argStart, comma - argStart), depth + 1, groupMode,
                         true, level + 1);
      out.push_back(',');
      argStart = comma + 1;
    }
    translateBlockInto(out, walk, rest.substr(argStart, shape.close - argStart), depth + 1,
                       groupMode, true, level + 1);
    out.push_back(')');

    rest = rest.substr(shape.close + 1);
    groupMode = TranslationMode::Exec;
  }
}

}  // namespace detail

std::vector<std::string> splitStatements(std::string_view code) {
  detail::StatementStack views;
  std::string marker;
  detail::pushStatements(code, views, marker);
  return {views.begin(), views.end()};
}

std::string translateGroups(std::string_view statement, int depth, TranslationMode mode,
                            int nestingBound) {
  std::string out;
  detail::Walk walk{{}, nestingBound};
  detail::translateGroupsInto(out, walk, statement, depth, mode, 0);
  return out;
}

}  // namespace quorvane
