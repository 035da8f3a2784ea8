/*
 * Keeps a run-length map from text positions to source places. Both public appends go through
 * append, which grows the last piece where it can, so a piece's length is never stored: it follows
 * from the next piece's start or from size_. Lookups find the piece by binary search and add the
 * distance into it for copied text only. Reader does the same from a remembered index, and
 * appendFrom uses it to carry a stretch into another map.
 */
#include "base/origin_map.h"

#include <algorithm>

namespace quorvane {

void OriginMap::append(std::size_t length, Place place, bool made) {
  // An empty piece would share its start with the next one, and the search relies on starts that
  // rise.
  if (length == 0) return;
  if (!pieces_.empty()) {
    const Piece& last = pieces_.back();
    // A copy that goes on where the last one stopped, or more text made for
    // the same place, extends the last piece.
    const bool continues = !made && !last.made && last.file == place.file &&
                           last.offset + (size_ - last.at) == place.offset;
    const bool samePlace = made && last.made && last.place() == place;
    // With a last piece at 10, offset 100, and size_ 15, a copy from offset 105 continues it, as
    // 100 + (15 - 10) = 105; only size_ grows.
    if (continues || samePlace) {
      size_ += length;
      return;
    }
  }
  pieces_.push_back({size_, place.offset, place.file, made});
  size_ += length;
}

void OriginMap::appendCopied(std::size_t length, Place from) { append(length, from, false); }

void OriginMap::appendMade(std::size_t length, Place at) { append(length, at, true); }

std::size_t OriginMap::pieceAt(std::size_t position) const {
  const auto after =
      std::upper_bound(pieces_.begin(), pieces_.end(), position,
                       [](std::size_t p, const Piece& piece) { return p < piece.at; });
  // The first piece begins at 0, so the search never stops at begin. On an empty map this would
  // wrap around, so callers rule that out first. With pieces at 0, 5 and 9, position 7 gives 2 - 1
  // = 1.
  return static_cast<std::size_t>(after - pieces_.begin()) - 1;
}

void OriginMap::appendFrom(const OriginMap& source, std::size_t begin, std::size_t end) {
  Reader(source).copyTo(*this, begin, end);
}

std::size_t OriginMap::Reader::pieceAt(std::size_t position) {
  const std::vector<Piece>& pieces = map_.pieces_;
  if (index_ >= pieces.size() || pieces[index_].at > position) {
    index_ = map_.pieceAt(position);
    return index_;
  }
  // A few steps on; a long way on is a search after all.
  for (int step = 0; step < 8; ++step) {
    if (index_ + 1 >= pieces.size() || pieces[index_ + 1].at > position) return index_;
    ++index_;
  }
  index_ = map_.pieceAt(position);
  return index_;
}

Place OriginMap::Reader::placeOf(std::size_t position) {
  if (map_.pieces_.empty()) return {};
  if (position >= map_.size_) position = map_.size_ - 1;
  const Piece& piece = map_.pieces_[pieceAt(position)];
  Place place = piece.place();
  if (!piece.made) place.offset += position - piece.at;
  return place;
}

void OriginMap::Reader::copyTo(OriginMap& target, std::size_t begin, std::size_t end) {
  const OriginMap& source = map_;
  end = std::min(end, source.size_);
  if (begin >= end) return;
  // Only the local index walks on; the reader stays at the piece holding begin.
  for (std::size_t index = pieceAt(begin); index < source.pieces_.size(); ++index) {
    const Piece& piece = source.pieces_[index];
    if (piece.at >= end) break;
    const std::size_t pieceEnd =
        index + 1 < source.pieces_.size() ? source.pieces_[index + 1].at : source.size_;
    const std::size_t from = std::max(begin, piece.at);
    const std::size_t to = std::min(end, pieceEnd);
    Place place = piece.place();
    // A copied piece cut at its front must start later in the file too; made text keeps its one
    // place.
    if (!piece.made) place.offset += from - piece.at;
    target.append(to - from, place, piece.made);
  }
}

Place OriginMap::placeOf(std::size_t position) const {
  if (pieces_.empty()) return {};
  if (position >= size_) position = size_ - 1;
  const Piece& piece = pieces_[pieceAt(position)];
  Place place = piece.place();
  if (!piece.made) place.offset += position - piece.at;
  return place;
}

bool OriginMap::holdsMade(std::size_t begin, std::size_t end) const {
  end = std::min(end, size_);
  if (begin >= end) return false;
  for (std::size_t index = pieceAt(begin); index < pieces_.size() && pieces_[index].at < end;
       ++index) {
    if (pieces_[index].made) return true;
  }
  return false;
}

}  // namespace quorvane
