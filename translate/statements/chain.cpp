#include "translate/statements/chain.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace quorvane {

void chainPass(std::vector<std::string>& list) {
  // A new list per pass: erasing consumed elements from the middle would make
  // a pass quadratic in the statement count.
  std::vector<std::string> grouped;
  grouped.reserve(list.size() / 3 + 1);

  std::size_t i = 0;
  for (; i + 3 <= list.size(); i += 3) {
    std::string group;
    group.reserve(list[i].size() + list[i + 1].size() + list[i + 2].size() + 9);
    group.append("exec3(")
        .append(list[i])
        .append(",")
        .append(list[i + 1])
        .append(",")
        .append(list[i + 2])
        .append(")");
    grouped.push_back(std::move(group));
  }
  if (list.size() - i == 2) {
    std::string group;
    group.reserve(list[i].size() + list[i + 1].size() + 8);
    group.append("exec2(").append(list[i]).append(",").append(list[i + 1]).append(")");
    grouped.push_back(std::move(group));
  } else if (list.size() - i == 1) {
    grouped.push_back(std::move(list[i]));
  }
  list.swap(grouped);
}

std::string chainToOne(std::vector<std::string> list) {
  const ChainWriter writer(list.size());
  detail::Output out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    writer.begin(i, out);
    out.append(list[i]);
    writer.end(i, out);
  }
  return std::move(out).take();
}

// Pass k of chainPass turns a list of `size` elements into one of
// (size + 2) / 3; element `index` of it lies in the group that starts at
// index - index % 3 and holds min(3, size - start) elements. A group of one
// is its element unchanged, so it neither opens nor closes a call.

namespace {

struct GroupPlace {
  std::size_t position;  // 0, 1 or 2 within the group
  std::size_t members;   // 1, 2 or 3
};

GroupPlace placeOf(std::size_t index, std::size_t size) {
  const std::size_t position = index % 3;
  return {position, std::min<std::size_t>(3, size - (index - position))};
}

}  // namespace

void ChainWriter::writeBegin(std::size_t index, detail::Output& out) const {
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

void ChainWriter::writeEnd(std::size_t index, detail::Output& out) const {
  for (std::size_t size = count_; size > 1; size = (size + 2) / 3, index /= 3) {
    const GroupPlace place = placeOf(index, size);
    if (place.members == 1) continue;
    if (place.position + 1 < place.members) {
      out.append(',');
      return;
    }
    out.append(')');
  }
}

}  // namespace quorvane
