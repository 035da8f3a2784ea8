/*
 * Records each rewrite as a layer of stretches and traces positions back through the layers to the
 * base map. A rewrite goes from beginRewrite through the adds to endRewrite, which keeps its
 * layer, or dropRewrite, which discards it. The header's inline adds fill the building block up to
 * limit_ and come here when they reach it. Passing the memory bound or the 31-bit positions makes
 * forget drop all layers for good, after which placeOf gives lost_.
 */
#include "base/rewrite_history.h"

#include <algorithm>

#include "base/unique_array.h"

namespace quorvane {

void RewriteHistory::beginRewrite(std::string maker, Place madeAt) {
  maker_ = std::move(maker);
  madeAt_ = madeAt;
  blocks_.clear();
  earlierBlocks_ = 0;
  count_ = 0;
  built_ = 0;
  limit_ = forgotten_ ? 0 : limitOfTheBlock();
}

void RewriteHistory::addBeyondTheRoom(std::size_t end, std::size_t origin, std::uint32_t from) {
  if (forgotten_) return;
  // The OR reaches the top bit exactly when one of the two does, so one comparison checks both.
  if ((end | origin) >= madeBit || earlierBlocks_ + count_ >= roomBeforeTheBound()) {
    forget();
    return;
  }
  // Out of room, not at the bound: a new block, twice the last one up to
  // maxBlock. A block left over from a dropped rewrite is used first.
  if (count_ == room_) {
    // Computed before closeBlock, which zeroes room_: 0 gives 256, 256 gives 512, and so on up to
    // 65536.
    const std::size_t room = std::min(maxBlock, std::max(firstBlock, 2 * room_));
    closeBlock();
    building_ = makeUniqueForOverwrite<Stretch[]>(room);
    room_ = room;
  }
  limit_ = limitOfTheBlock();
  building_[count_++] = {static_cast<std::uint32_t>(built_), from};
  built_ = end;
}

void RewriteHistory::closeBlock() {
  if (count_ == 0) return;
  // Most rewrites act at a few hits: a block keeps only the room they
  // take, not the doubled room it was made with.
  if (room_ > 2 * count_) {
    auto fitting = makeUniqueForOverwrite<Stretch[]>(count_);
    std::copy(building_.get(), building_.get() + count_, fitting.get());
    building_ = std::move(fitting);
  }
  blocks_.push_back(Block{std::move(building_), count_});
  earlierBlocks_ += count_;
  room_ = 0;
  count_ = 0;
  limit_ = 0;
}

void RewriteHistory::endRewrite() {
  if (forgotten_) return;
  closeBlock();
  // The fixed cost makes even a layer with few stretches count against the bound.
  stretches_ += earlierBlocks_ + layerCost;
  layers_.push_back(Layer{std::move(blocks_), std::move(maker_), madeAt_});
  blocks_.clear();
  earlierBlocks_ = 0;
}

void RewriteHistory::dropRewrite() {
  blocks_.clear();
  earlierBlocks_ = 0;
  count_ = 0;
}

std::size_t RewriteHistory::through(const Layer& layer, std::size_t position, bool& made) {
  made = false;
  // The block that holds the last stretch at or before `position`.
  const auto block =
      std::upper_bound(layer.blocks.begin(), layer.blocks.end(), position,
                       [](std::size_t p, const Block& b) { return p < b.stretches[0].at; });
  // Nothing recorded begins at or before this position, so it passes through unchanged.
  if (block == layer.blocks.begin()) return position;
  const Stretch* const begin = (block - 1)->stretches.get();
  const Stretch* const end = begin + (block - 1)->size;
  const Stretch* after = std::upper_bound(begin, end, position,
                                          [](std::size_t p, const Stretch& s) { return p < s.at; });
  if (after == begin) return position;
  const Stretch& stretch = *(after - 1);
  made = isMade(stretch);
  // For a copied stretch at 40 from 100, position 43 came from 103; were it made, every byte would
  // give 100.
  return made ? sourceOf(stretch) : sourceOf(stretch) + (position - stretch.at);
}

Place RewriteHistory::placeOf(std::size_t position, std::vector<Expansion>* expansions) const {
  // Requiring more steps than layers keeps the unsigned subtraction below from wrapping.
  if (forgotten_ || layers_.size() >= lookupStepsLeft_) return lost_;
  lookupStepsLeft_ -= layers_.size() + 1;
  constexpr std::size_t expansionsNamed = 2;
  // Newest first: each layer's input is the output of the one before. Made text is traced on as
  // well, from the position it stands for.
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
  blocks_.clear();
  blocks_.shrink_to_fit();
  earlierBlocks_ = 0;
  building_.reset();
  room_ = 0;
  count_ = 0;
  // With count_ and limit_ at 0, later adds never touch the released block.
  limit_ = 0;
  base_.clear();
}

}  // namespace quorvane
