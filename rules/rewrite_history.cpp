/*
 * Traces a byte of the rewritten text back through the rewrites to its place in base_. Between
 * beginRewrite and endRewrite, stretches must be reported in output order, since built_ gives each
 * one its start; endRewrite then stacks them as a layer. Past the bounds in fits, forget drops
 * everything and placeOf answers lost_ from then on.
 */
#include "rules/rewrite_history.h"

#include <algorithm>

namespace quorvane {

void RewriteHistory::beginRewrite() {
  building_.clear();
  built_ = 0;
}

bool RewriteHistory::fits(std::size_t end, std::size_t from) {
  if (forgotten_) return false;
  // madeBit is or-ed into a stored source as a flag, so a source reaching it would be misread.
  if (end < madeBit && from < madeBit && stretches_ + building_.size() < boundStretches_) {
    return true;
  }
  forget();
  return false;
}

void RewriteHistory::copied(std::size_t begin, std::size_t end) {
  if (end <= begin) return;
  const std::size_t length = end - begin;
  // A copy that goes on where the last one stopped extends it.
  if (!building_.empty() && !isMade(building_.back()) &&
      sourceOf(building_.back()) + (built_ - building_.back().at) == begin) {
    built_ += length;
    return;
  }
  if (!fits(built_ + length, end)) return;
  building_.push_back({static_cast<std::uint32_t>(built_), static_cast<std::uint32_t>(begin)});
  built_ += length;
}

void RewriteHistory::made(std::size_t length, std::size_t at) {
  if (length == 0 || !fits(built_ + length, at)) return;
  building_.push_back(
      {static_cast<std::uint32_t>(built_), static_cast<std::uint32_t>(at) | madeBit});
  built_ += length;
}

void RewriteHistory::endRewrite() {
  if (forgotten_) return;
  stretches_ += building_.size();
  layers_.push_back(std::move(building_));
  building_ = Layer();
}

void RewriteHistory::dropRewrite() { building_.clear(); }

std::size_t RewriteHistory::through(const Layer& layer, std::size_t position) {
  if (layer.empty()) return position;
  // The stretch holding `position` is the one before the first that starts after it. With
  // copied(0, 5), made(3, 5), copied(9, 20), position 10 falls in the stretch at 8 and gives 9 + 2
  // = 11.
  auto after = std::upper_bound(layer.begin(), layer.end(), position,
                                [](std::size_t p, const Stretch& s) { return p < s.at; });
  if (after == layer.begin()) return position;
  const Stretch& stretch = *(after - 1);
  return isMade(stretch) ? sourceOf(stretch) : sourceOf(stretch) + (position - stretch.at);
}

Place RewriteHistory::placeOf(std::size_t position) const {
  if (forgotten_) return lost_;
  // Newest first: the input of each layer is the output of the one before.
  for (auto layer = layers_.rbegin(); layer != layers_.rend(); ++layer) {
    position = through(*layer, position);
  }
  return base_.placeOf(position);
}

void RewriteHistory::forget() {
  if (forgotten_) return;
  forgotten_ = true;
  layers_.clear();
  layers_.shrink_to_fit();
  building_ = Layer();
  base_.clear();
}

}  // namespace quorvane
