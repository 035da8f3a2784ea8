#include "translate/statements/sequence_chaining.h"

#include <algorithm>
#include <cstdint>

namespace quorvane {

// Pass k of the chaining turns a list of `size` elements into one of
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

void SequenceChainWriter::writeBegin(std::size_t index, detail::Output& out) const {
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

void SequenceChainWriter::writeEnd(std::size_t index, detail::Output& out) const {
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
