// Where the bytes of a rewritten text came from, through every rewrite the
// rules made: a layer per rewrite that acted, each holding only the
// stretches that rewrite built (copies and made text), over the map of the
// text the rules started from.
//
// A rule rewrites the whole text, but what it changes is its hits; keeping
// a layer of stretches per rewrite costs memory and time in proportion to
// the stretches, where a full map per rewrite would cost the map's size
// each time. A place is looked up through the layers only when a
// diagnostic needs it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/origin_map.h"

namespace quorvane {

class RewriteHistory final : public PlaceLookup {
 public:
  // Past `memoryBound` bytes of layers (and for texts of 2 GiB and more)
  // the places stop being followed: every place is then `lost`. Rules that
  // rewrite millions of hits would otherwise hold far more memory than the
  // text for the sake of a few diagnostics.
  RewriteHistory(OriginMap base, std::size_t memoryBound, Place lost)
      : base_(std::move(base)), boundStretches_(memoryBound / sizeof(Stretch)), lost_(lost) {}

  // A rewrite builds its output from the text as it stands: in order, by
  // copying stretches of it and making text for places in it. endRewrite
  // makes that output the text; dropRewrite forgets a rewrite that acted
  // on nothing.
  // `maker` names what made the rewrite's text, such as a macro defined at
  // `madeAt`, for placeOf's expansions; empty when it has no such name.
  void beginRewrite(std::string maker = {}, Place madeAt = {});
  // Rewrites call these once or twice per hit, so they are kept inline.
  void copied(std::size_t begin, std::size_t end) {
    if (end <= begin) return;
    const std::size_t length = end - begin;
    // A copy that goes on where the last one stopped extends it.
    if (const Stretch* last = lastStretch();
        last != nullptr && !isMade(*last) && sourceOf(*last) + (built_ - last->at) == begin) {
      built_ += length;
      return;
    }
    add(built_ + length, end, static_cast<std::uint32_t>(begin));
  }
  void made(std::size_t length, std::size_t at) {
    if (length == 0) return;
    add(built_ + length, at, static_cast<std::uint32_t>(at) | madeBit);
  }
  // A replacement's hit: copied(from, hit), then made(length, hit). When
  // the copy cannot extend the last stretch (it was made) and both fit,
  // they are added at once.
  void replaced(std::size_t from, std::size_t hit, std::size_t length) {
    const std::size_t copyEnd = built_ + (hit - from);
    const std::size_t end = copyEnd + length;
    if (hit > from && length > 0 && count_ + 2 <= limit_ && (end | hit) < madeBit &&
        (lastStretch() == nullptr || isMade(*lastStretch()))) {
      building_[count_] = {static_cast<std::uint32_t>(built_), static_cast<std::uint32_t>(from)};
      building_[count_ + 1] = {static_cast<std::uint32_t>(copyEnd),
                               static_cast<std::uint32_t>(hit) | madeBit};
      count_ += 2;
      built_ = end;
      return;
    }
    copied(from, hit);
    made(length, hit);
  }
  void endRewrite();
  void dropRewrite();

  // The place of the byte at `position` of the text as it stands. Each
  // lookup goes through every layer; once lookupSteps layers have been
  // gone through, every place is the lost one, so that however many
  // diagnostics look places up through however many rewrites, the lookups
  // stay bounded work.
  Place placeOf(std::size_t position) const override { return placeOf(position, nullptr); }
  static constexpr std::size_t lookupSteps = std::size_t{1} << 26;

  // A named rewrite whose made text holds a byte: the byte is in its
  // expansion.
  struct Expansion {
    std::string maker;
    Place madeAt;
  };
  // The same, and, unless `expansions` is null, the named rewrites that
  // made the byte, the latest first, a few at most.
  Place placeOf(std::size_t position, std::vector<Expansion>* expansions) const;

  // False once the bound was passed and every place is the lost one.
  bool followsPlaces() const { return !forgotten_; }

  // The places of the text before the first rewrite. A stage that runs
  // before the rewrites (the comment scanner) rebuilds them; after the first
  // rewrite they stay as they are.
  OriginMap& base() { return base_; }

 private:
  // Positions are below 2^31: the top bit of `from` marks made text.
  struct Stretch {
    std::uint32_t at;    // where it begins in the rewrite's output
    std::uint32_t from;  // where it came from in the rewrite's input
  };
  static constexpr std::uint32_t madeBit = std::uint32_t{1} << 31;
  static bool isMade(const Stretch& stretch) { return (stretch.from & madeBit) != 0; }
  static std::size_t sourceOf(const Stretch& stretch) { return stretch.from & ~madeBit; }
  // What a layer costs besides its stretches (its entry and the block's
  // own bookkeeping), counted against the bound as that many stretches.
  static constexpr std::size_t layerCost = 4;
  // Stretches in blocks made without zeroing them: a layer can hold
  // millions, each written once. A layer grows block by block, the blocks
  // doubling up to maxBlock stretches: the stretches are never copied to
  // grow, and a layer takes little more memory than its stretches.
  struct Block {
    std::unique_ptr<Stretch[]> stretches;
    std::size_t size = 0;  // the stretches held; the block may have room for more
  };
  static constexpr std::size_t firstBlock = 256;
  static constexpr std::size_t maxBlock = std::size_t{1} << 16;
  // Invariant: no block is empty, and each block's stretches begin after
  // the last one of the block before.
  struct Layer {
    std::vector<Block> blocks;
    std::string maker;
    Place madeAt;
  };
  // The input position an output position of `layer` came from, and
  // whether the layer made it.
  static std::size_t through(const Layer& layer, std::size_t position, bool& made);
  // The building layer's last stretch. A block is closed only to add a
  // stretch to the next one, so the last stretch is always in the building
  // block.
  const Stretch* lastStretch() const { return count_ > 0 ? &building_[count_ - 1] : nullptr; }
  // Adds the stretch that begins at built_, ends at `end` of the output and
  // holds `from`, when a stretch ending there and coming from `origin` fits
  // within the positions and the bound; forgets every place when it does not.
  void add(std::size_t end, std::size_t origin, std::uint32_t from) {
    if (count_ < limit_ && (end | origin) < madeBit) {
      building_[count_++] = {static_cast<std::uint32_t>(built_), from};
      built_ = end;
      return;
    }
    addBeyondTheRoom(end, origin, from);
  }
  void addBeyondTheRoom(std::size_t end, std::size_t origin, std::uint32_t from);
  // How many stretches the building layer may hold before the bound.
  std::size_t roomBeforeTheBound() const {
    return boundStretches_ > stretches_ ? boundStretches_ - stretches_ : 0;
  }
  // How many more the building block may take before the bound or its end.
  std::size_t limitOfTheBlock() const {
    const std::size_t bound = roomBeforeTheBound();
    return bound > earlierBlocks_ ? std::min(room_, bound - earlierBlocks_) : 0;
  }
  // Moves the building block, unless empty, to the building layer's blocks.
  void closeBlock();
  void forget();

  OriginMap base_;
  std::size_t boundStretches_;
  Place lost_;
  std::vector<Layer> layers_;
  // The building layer: its full blocks, then the building block with
  // count_ stretches and room_ for them.
  std::vector<Block> blocks_;
  std::size_t earlierBlocks_ = 0;  // the stretches in blocks_
  std::unique_ptr<Stretch[]> building_;
  std::size_t room_ = 0;
  std::size_t count_ = 0;
  // count_ may grow up to this without a check of the room or the bound.
  std::size_t limit_ = 0;
  std::size_t built_ = 0;  // bytes of output the building layer describes
  std::string maker_;      // of the building layer
  Place madeAt_;
  std::size_t stretches_ = 0;
  bool forgotten_ = false;
  mutable std::size_t lookupStepsLeft_ = lookupSteps;
};

}  // namespace quorvane
