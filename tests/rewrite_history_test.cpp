// RewriteHistory against a plain model of it: a layer per rewrite, each a
// list of stretches added one at a time, with the same bound on how many
// all layers may hold. Random rewrites, some past the bound, must give the
// same place for every byte and forget at the same moment.
#include "base/rewrite_history.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "base/origin_map.h"

namespace quorvane {
namespace {

class ModelHistory {
 public:
  ModelHistory(OriginMap base, std::size_t memoryBound, Place lost)
      : base_(std::move(base)), bound_(memoryBound / 8), lost_(lost) {}

  void beginRewrite() {
    building_.clear();
    built_ = 0;
  }
  void copied(std::size_t begin, std::size_t end) {
    if (end <= begin) return;
    const std::size_t length = end - begin;
    if (!building_.empty() && !building_.back().made &&
        building_.back().from + (built_ - building_.back().at) == begin) {
      built_ += length;
      return;
    }
    if (!fits(built_ + length, end)) return;
    building_.push_back({built_, begin, false});
    built_ += length;
  }
  void made(std::size_t length, std::size_t at) {
    if (length == 0 || !fits(built_ + length, at)) return;
    building_.push_back({built_, at, true});
    built_ += length;
  }
  void endRewrite() {
    if (forgotten_) return;
    stretches_ += building_.size() + 4;  // a layer costs four stretches more
    layers_.push_back(building_);
    building_.clear();
  }
  void dropRewrite() { building_.clear(); }

  Place placeOf(std::size_t position) const {
    if (forgotten_) return lost_;
    for (auto layer = layers_.rbegin(); layer != layers_.rend(); ++layer) {
      const Stretch* found = nullptr;
      for (const Stretch& stretch : *layer) {
        if (stretch.at <= position) found = &stretch;
      }
      if (found != nullptr) {
        position = found->made ? found->from : found->from + (position - found->at);
      }
    }
    return base_.placeOf(position);
  }
  bool followsPlaces() const { return !forgotten_; }

 private:
  struct Stretch {
    std::size_t at;
    std::size_t from;
    bool made;
  };
  bool fits(std::size_t end, std::size_t from) {
    if (forgotten_) return false;
    const std::size_t top = std::size_t{1} << 31;
    if (end < top && from < top && stretches_ + building_.size() < bound_) return true;
    forgotten_ = true;
    layers_.clear();
    building_.clear();
    return false;
  }

  OriginMap base_;
  std::size_t bound_;
  Place lost_;
  std::vector<std::vector<Stretch>> layers_;
  std::vector<Stretch> building_;
  std::size_t built_ = 0;
  std::size_t stretches_ = 0;
  bool forgotten_ = false;
};

TEST(RewriteHistory, FollowsPlacesAsItsModelDoes) {
  std::mt19937 random(41);
  for (int round = 0; round < 400; ++round) {
    std::size_t size = 1 + random() % 60;
    OriginMap base;
    base.appendCopied(size, Place{0, 100});
    // From a bound that is reached at once to one that is never reached.
    const std::size_t memoryBound = 8 * (random() % 4 == 0 ? 100000 : random() % 400);
    const Place lost{0, 7};
    RewriteHistory history(base, memoryBound, lost);
    ModelHistory model(base, memoryBound, lost);

    for (int rewrite = 0; rewrite < 12; ++rewrite) {
      history.beginRewrite();
      model.beginRewrite();
      // A rewrite copies stretches of its input in order and makes text
      // for places in it, as a replacement or an expansion does.
      std::size_t read = 0;
      std::size_t written = 0;
      while (read < size) {
        const std::size_t step = random() % 4;
        if (random() % 3 == 0) {
          const std::size_t length = random() % 5;
          const std::size_t at = std::min(read + random() % 3, size - 1);
          history.made(length, at);
          model.made(length, at);
          written += length;
          read = std::max(read, at + random() % 2);
        } else {
          // Now and then a copy that does not go on from the last one.
          const std::size_t begin = random() % 5 == 0 ? random() % size : read;
          const std::size_t end = std::min(size, begin + step);
          history.copied(begin, end);
          model.copied(begin, end);
          written += end > begin ? end - begin : 0;
          read = std::max(read, end);
        }
        if (step == 0) ++read;
        ASSERT_EQ(history.followsPlaces(), model.followsPlaces()) << "round " << round;
      }
      if (random() % 4 == 0 || written == 0) {
        history.dropRewrite();
        model.dropRewrite();
      } else {
        history.endRewrite();
        model.endRewrite();
        size = written;
      }
      for (std::size_t position = 0; position < size; ++position) {
        ASSERT_EQ(history.placeOf(position), model.placeOf(position))
            << "round " << round << " rewrite " << rewrite << " position " << position;
      }
    }
  }
}

// A rewrite with far more stretches than one block holds, as a macro with
// a million calls makes: every byte of the output still leads to its place,
// across the blocks' seams too.
TEST(RewriteHistory, FollowsPlacesThroughALayerOfManyBlocks) {
  constexpr std::size_t size = 400000;
  OriginMap base;
  base.appendCopied(size, Place{0, 100});
  RewriteHistory history(base, std::size_t{64} << 20, Place{0, 7});
  // Each input byte once: copied, or replaced by two made bytes.
  std::vector<std::size_t> origins;
  history.beginRewrite();
  for (std::size_t at = 0; at < size; ++at) {
    if (at % 2 == 0) {
      history.made(2, at);
      origins.insert(origins.end(), 2, at);
    } else {
      history.copied(at, at + 1);
      origins.push_back(at);
    }
  }
  history.endRewrite();
  ASSERT_TRUE(history.followsPlaces());
  for (std::size_t position = 0; position < origins.size(); ++position) {
    ASSERT_EQ(history.placeOf(position), (Place{0, 100 + origins[position]}))
        << "position " << position;
  }
}

// Stretches far apart, up to the largest positions, and copies that jump
// back: the longest and the negative steps between stretches lead where the
// model's do.
TEST(RewriteHistory, FollowsPlacesAcrossFarSteps) {
  std::mt19937 random(7);
  constexpr std::size_t top = (std::size_t{1} << 31) - 1;
  OriginMap base;
  base.appendCopied(top, Place{0, 0});
  RewriteHistory history(base, std::size_t{1} << 30, Place{0, 7});
  ModelHistory model(base, std::size_t{1} << 30, Place{0, 7});
  std::size_t size = top;
  for (int rewrite = 0; rewrite < 4; ++rewrite) {
    history.beginRewrite();
    model.beginRewrite();
    std::vector<std::size_t> probes;
    std::size_t written = 0;
    for (int i = 0; i < 2000 && written < top / 2; ++i) {
      const std::size_t begin = random() % size;
      std::size_t length = 1 + random() % (i % 50 == 0 ? top / 500 : 40);
      probes.push_back(written);
      if (random() % 3 == 0) {
        history.made(length, begin);
        model.made(length, begin);
      } else {
        length = std::min(size - begin, length);
        history.copied(begin, begin + length);
        model.copied(begin, begin + length);
      }
      written += length;
      probes.push_back(written - 1);
    }
    history.endRewrite();
    model.endRewrite();
    size = written;
    ASSERT_TRUE(history.followsPlaces());
    for (const std::size_t position : probes) {
      if (position >= size) continue;
      ASSERT_EQ(history.placeOf(position), model.placeOf(position))
          << "rewrite " << rewrite << " position " << position;
    }
  }
}

}  // namespace
}  // namespace quorvane
