#include "translate/statements/later_statements.h"

#include <algorithm>

namespace quorvane::detail {

LaterStatements::LaterStatements(const Walk& walk, const IndexedBlock& block,
                                 std::size_t firstPiece, std::size_t from, std::size_t room)
    : budget_(walk.budget),
      scannedBefore_(walk.budget.scanned()),
      piecesCapacityBefore_(walk.index.pieces.capacityBytes()),
      walk_(budget_, walk.nestingBound),
      block_(block),
      out_(room) {
  walk_.forTesting = walk.forTesting;
  // The helper reads only the later pieces and what it pushes above them;
  // the stack's size and capacity are what its charges depend on.
  walk_.index.pieces.copyUpperPart(walk.index.pieces, firstPiece + from);
}

namespace {

// The most bytes `helpers`'s stack, as the caller's, could take up while the
// caller indexes what the helper did, when no room the helper asked for was
// refused: the caller's stack grows only to hold as much as the helper's
// held, and each growth at most doubles it.
template <class T>
std::size_t mostBytesFor(const PodStack<T>& callers, const PodStack<T>& helpers) {
  return std::max({callers.capacityBytes(), 2 * helpers.capacityBytes(), 64 * sizeof(T)});
}

}  // namespace

bool LaterStatements::indexFits(const BlockIndex& callers, std::size_t limitBytes) const {
  const BlockIndex& helpers = walk_.index;
  if (helpers.roomsRefused != 0) return false;
  const std::size_t most =
      mostBytesFor(callers.tokens, helpers.tokens) + mostBytesFor(callers.equals, helpers.equals) +
      mostBytesFor(callers.pieces, helpers.pieces) + mostBytesFor(callers.opens, helpers.opens);
  return most <= limitBytes;
}

bool LaterStatements::takeInto(Output& out, Walk& walk, std::size_t mostExcess) {
  if (!completed_ || walk_.unindexedRuns != 0) return false;
  // The earlier statements grew the stack of pieces: the helper's growth of
  // it was charged from another capacity.
  if (walk.index.pieces.capacityBytes() != piecesCapacityBefore_) return false;
  if (!indexFits(walk.index, indexLimitFor(walk.budget.bounds()))) return false;
  // Every growth check of the helper's asked for at most what its text
  // held at its longest, and mostExcess more; each would have seen the
  // caller's text as long as it is now in front.
  const std::size_t textSize = walk.budget.bounds().textSize;
  const std::size_t mostAsked = out_.longest() + mostExcess;
  if (out.size() > textSize || mostAsked > textSize - out.size()) return false;
  // The helper's charges, one after another, pass where their sum fits.
  const std::size_t spent = budget_.scanned() - scannedBefore_;
  if (spent > walk.budget.bounds().scanBytes - walk.budget.scanned()) return false;
  walk.budget.chargeScan(spent);
  walk.append(out, out_.view());
  walk.cuts += walk_.cuts;
  return true;
}

}  // namespace quorvane::detail
