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
#include <vector>

#include "base/origin_map.h"

namespace quorvane {

class RewriteHistory final : public PlaceLookup {
 public:
  explicit RewriteHistory(OriginMap base) : base_(std::move(base)) {}

  // A rewrite builds its output from the text as it stands: in order, by
  // copying stretches of it and making text for places in it. endRewrite
  // makes that output the text; dropRewrite forgets a rewrite that acted
  // on nothing.
  void beginRewrite();
  void copied(std::size_t begin, std::size_t end);
  void made(std::size_t length, std::size_t at);
  void endRewrite();
  void dropRewrite();

  // The place of the byte at `position` of the text as it stands.
  Place placeOf(std::size_t position) const override;

  // Bytes the layers take; the caller stops following rewrites when they
  // would take too many (places then stand for the start of the text).
  std::size_t memory() const;
  void forget();

 private:
  struct Stretch {
    std::size_t at;    // where it begins in the rewrite's output
    std::size_t from;  // where it came from in the rewrite's input
    bool made;         // all its bytes stand for `from`
  };
  using Layer = std::vector<Stretch>;
  // The input position an output position of `layer` came from.
  static std::size_t through(const Layer& layer, std::size_t position);

  OriginMap base_;
  std::vector<Layer> layers_;
  Layer building_;
  std::size_t built_ = 0;  // bytes of output the building layer describes
  std::size_t stretches_ = 0;
  bool forgotten_ = false;
  Place forgottenPlace_;
};

}  // namespace quorvane
