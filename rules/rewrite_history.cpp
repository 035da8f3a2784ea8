#include "rules/rewrite_history.h"

#include <algorithm>

namespace quorvane {

void RewriteHistory::beginRewrite() {
  building_.clear();
  built_ = 0;
}

void RewriteHistory::copied(std::size_t begin, std::size_t end) {
  if (end <= begin) return;
  // A copy that goes on where the last one stopped extends it.
  if (!building_.empty() && !building_.back().made &&
      building_.back().from + (built_ - building_.back().at) == begin) {
    built_ += end - begin;
    return;
  }
  building_.push_back({built_, begin, false});
  built_ += end - begin;
}

void RewriteHistory::made(std::size_t length, std::size_t at) {
  if (length == 0) return;
  building_.push_back({built_, at, true});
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
  auto after = std::upper_bound(layer.begin(), layer.end(), position,
                                [](std::size_t p, const Stretch& s) { return p < s.at; });
  if (after == layer.begin()) return position;
  const Stretch& stretch = *(after - 1);
  return stretch.made ? stretch.from : stretch.from + (position - stretch.at);
}

Place RewriteHistory::placeOf(std::size_t position) const {
  if (forgotten_) return forgottenPlace_;
  for (auto layer = layers_.rbegin(); layer != layers_.rend(); ++layer) {
    position = through(*layer, position);
  }
  return base_.placeOf(position);
}

std::size_t RewriteHistory::memory() const {
  return (stretches_ + building_.size()) * sizeof(Stretch) + base_.pieces() * 2 * sizeof(Place);
}

void RewriteHistory::forget() {
  if (forgotten_) return;
  forgottenPlace_ = base_.placeOf(0);
  forgotten_ = true;
  layers_.clear();
  layers_.shrink_to_fit();
  building_ = Layer();
}

}  // namespace quorvane
