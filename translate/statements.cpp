#include "translate/statements.h"

#include <algorithm>
#include <array>

#include "translate/nesting.h"
#include "translate/text_utils.h"

namespace quorvane {

namespace {

void appendMasked(std::string& out, std::string_view text) {
  // The four masking passes insert nothing that a later pass looks for, so
  // one pass over the bytes gives the same text.
  out.reserve(out.size() + text.size() + text.size() / 4);
  for (char c : text) {
    switch (c) {
      case '=': out.append("dummyequaldummy"); break;
      case ';': out.append("dummysemicolondummy"); break;
      case '(': out.push_back('['); break;
      case ')': out.push_back(']'); break;
      default: out.push_back(c); break;
    }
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

std::string maskForMarker(std::string_view text) {
  std::string out;
  appendMasked(out, text);
  return out;
}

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
  marker = "BRACKETS[" + std::to_string(depth) + "]->";
  appendMasked(marker, block);
  marker.append("dummysemicolondummy<-BRACKETS");
  stack.push_back(marker);
}

namespace {

// Where one group of a statement ends and where its arguments are cut.
struct GroupShape {
  std::size_t close = notFound;      // the ")" that closes the group, or notFound
  std::vector<std::size_t> commas;   // top-level "," inside the group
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

void translateGroupsInto(std::string& out, StatementStack& stack, std::string_view statement,
                         int depth, TranslationMode mode, int level) {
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
      out.append("BRACKETS[?]->");
      appendMasked(out, rest);
      out.append("<-BRACKETS");
      return;
    }
    out.append(rest.substr(0, open + 1));
    std::size_t argStart = open + 1;
    for (std::size_t comma : shape.commas) {
      translateBlockInto(out, stack, rest.substr(argStart, comma - argStart), depth + 1, groupMode,
                         true, level + 1);
      out.push_back(',');
      argStart = comma + 1;
    }
    translateBlockInto(out, stack, rest.substr(argStart, shape.close - argStart), depth + 1,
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

std::string translateGroups(std::string_view statement, int depth, TranslationMode mode) {
  std::string out;
  detail::StatementStack stack;
  detail::translateGroupsInto(out, stack, statement, depth, mode, 0);
  return out;
}

}  // namespace quorvane
