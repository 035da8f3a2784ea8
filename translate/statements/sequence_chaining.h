// Sequence chaining: turning a list of expressions into one expression made
// of the host's exec3( and exec2( sequence calls. (Not to be confused with
// chained assignments, "a = b = c", which block_translator.cpp translates.)
//
// The chaining is defined as passes over the list: groups of three from the
// front become exec3(...), a remainder of two exec2(...), a remainder of one
// stays as it is, and passes repeat until one element is left (the empty
// list gives the empty text).
#pragma once

#include <cstddef>

#include "translate/statements/output.h"

namespace quorvane {

// Writes the text those passes give while the elements are written one
// after another into the output, so that no element is copied once per pass:
// for each element in order, begin(index), the element, end(index).
class SequenceChainWriter {
 public:
  explicit SequenceChainWriter(std::size_t count) : count_(count) {}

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
