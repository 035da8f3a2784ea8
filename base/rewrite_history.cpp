#include "base/rewrite_history.h"

#include <algorithm>

#include "base/unique_array.h"

namespace quorvane {

void RewriteHistory::beginRewrite(std::string maker, Place madeAt) {
  maker_ = std::move(maker);
  madeAt_ = madeAt;
  count_ = 0;
  built_ = 0;
  limit_ = forgotten_ ? 0 : std::min(room_, roomBeforeTheBound());
}

void RewriteHistory::addBeyondTheRoom(std::size_t end, std::size_t origin, std::uint32_t from) {
  if (forgotten_) return;
  if ((end | origin) >= madeBit || count_ >= roomBeforeTheBound()) {
    forget();
    return;
  }
  // Out of room, not at the bound: twice the room.
  constexpr std::size_t firstRoom = 256;
  const std::size_t room = std::max(firstRoom, 2 * room_);
  auto larger = makeUniqueForOverwrite<Stretch[]>(room);
  std::copy(building_.get(), building_.get() + count_, larger.get());
  building_ = std::move(larger);
  room_ = room;
  limit_ = std::min(room_, roomBeforeTheBound());
  building_[count_++] = {static_cast<std::uint32_t>(built_), from};
  built_ = end;
}

void RewriteHistory::endRewrite() {
  if (forgotten_) return;
  // Most rewrites act at a few hits: the layer keeps only the room they
  // take, not the doubled room they were built in.
  if (room_ > 2 * count_) {
    auto fitting = makeUniqueForOverwrite<Stretch[]>(count_);
    std::copy(building_.get(), building_.get() + count_, fitting.get());
    building_ = std::move(fitting);
  }
  stretches_ += count_ + layerCost;
  layers_.push_back(Layer{std::move(building_), count_, std::move(maker_), madeAt_});
  room_ = 0;
  count_ = 0;
  limit_ = 0;
}

void RewriteHistory::dropRewrite() { count_ = 0; }

std::size_t RewriteHistory::through(const Layer& layer, std::size_t position, bool& made) {
  const Stretch* const begin = layer.stretches.get();
  const Stretch* const end = begin + layer.size;
  const Stretch* after = std::upper_bound(begin, end, position,
                                          [](std::size_t p, const Stretch& s) { return p < s.at; });
  made = false;
  if (after == begin) return position;
  const Stretch& stretch = *(after - 1);
  made = isMade(stretch);
  return made ? sourceOf(stretch) : sourceOf(stretch) + (position - stretch.at);
}

Place RewriteHistory::placeOf(std::size_t position, std::vector<Expansion>* expansions) const {
  if (forgotten_ || layers_.size() >= lookupStepsLeft_) return lost_;
  lookupStepsLeft_ -= layers_.size() + 1;
  constexpr std::size_t expansionsNamed = 2;
  for (auto layer = layers_.rbegin(); layer != layers_.rend(); ++layer) {
    bool made = false;
    position = through(*layer, position, made);
    if (made && expansions != nullptr && !layer->maker.empty() &&
        expansions->size() < expansionsNamed) {
      expansions->push_back({layer->maker, layer->madeAt});
    }
  }
  return base_.placeOf(position);
}

void RewriteHistory::forget() {
  if (forgotten_) return;
  forgotten_ = true;
  layers_.clear();
  layers_.shrink_to_fit();
  building_.reset();
  room_ = 0;
  count_ = 0;
  limit_ = 0;
  base_.clear();
}

}  // namespace quorvane
