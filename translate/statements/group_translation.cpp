#include <algorithm>

#include "base/markers.h"
#include "base/text_utils.h"
#include "translate/statements/nesting.h"
#include "translate/statements/statement_charges.h"

namespace quorvane::detail {

namespace {

// Where one group of a statement ends and where its arguments are cut.
struct GroupShape {
  std::size_t close = notFound;     // the ")" that closes the group, or notFound
  std::vector<std::size_t> commas;  // top-level "," inside the group
};

// One pass over the group that finds both its closing ")" (where the count
// of "(" minus ")" from the start of `rest` falls back to zero) and the
// commas that lie at the group's own level.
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
        chargeGroupSearch(budget, i + 1);
        return shape;
      }
    } else if (c == ',' && count == groupLevel) {
      shape.commas.push_back(i);
    }
  }
  chargeGroupSearch(budget, rest.size());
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
      const markers::Marker marker = markers::unclosedGroup();
      walk.checkGrowth(out, marker.sizeCarrying(rest));
      marker.appendCarrying(out, rest);
      return;
    }
    walk.append(out, rest.substr(0, open + 1));
    const std::size_t openAt = out.size() - 1;
    // Whether the group holds a NESTING marker, kept for the chained
    // assignments of the statement (see block_translator.cpp).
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
      chargeGroupRemembered<GroupRecord>(walk.budget, walk.groups.size());
      walk.groups.push_back({openAt, out.size() - 1, walk.cuts != cutsBefore});
    }

    rest = rest.substr(shape.close + 1);
    groupMode = TranslationMode::Exec;
  }
}

}  // namespace quorvane::detail
