// Sequence chaining: turning a list of expressions into one expression made
// of the host's exec3( and exec2( sequence calls.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "translate/statements/output.h"

namespace quorvane {

// One grouping pass: groups of three from the front become exec3(...), a
// remainder of two becomes exec2(...), a remainder of one stays as it is.
void chainPass(std::vector<std::string>& list);

// Applies chainPass until one element is left and returns it; an empty list
// gives the empty text.
std::string chainToOne(std::vector<std::string> list);

// Writes the same text as chainToOne while the elements are written one
// after another into the output, so that no element is copied once per pass:
// for each element in order, begin(index), the element, end(index).
class ChainWriter {
 public:
  explicit ChainWriter(std::size_t count) : count_(count) {}

  // The most bytes begin() or end() writes for one element: an "exec3(" or
  // a ")" and a "," for each pass, and a size_t count needs at most 41
  // passes.
  static constexpr std::size_t mostBytes = 6 * 41 + 2;

  // The exec3( and exec2( calls that open in front of the element.
  void begin(std::size_t index, detail::Output& out) const {
    // One element stands alone; two or three make one call.
    if (count_ <= 1) return;
    if (count_ <= 3) {
      if (index == 0) out.append(count_ == 2 ? "exec2(" : "exec3(");
      return;
    }
    writeBegin(index, out);
  }
  // The ")" of every call that the element closes, then the "," that follows
  // it, if any.
  void end(std::size_t index, detail::Output& out) const {
    if (count_ <= 1) return;
    if (count_ <= 3) {
      out.append(index + 1 < count_ ? ',' : ')');
      return;
    }
    writeEnd(index, out);
  }

 private:
  void writeBegin(std::size_t index, detail::Output& out) const;
  void writeEnd(std::size_t index, detail::Output& out) const;

  std::size_t count_;
};

}  // namespace quorvane
