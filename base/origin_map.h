// Where each byte of a text came from: a place in one of the files a
// translation read (the code, a global code, an included file).
//
// Stages that rewrite the text build the map of their output as they build
// the output: a stretch copied from their input keeps its places, and text
// a stage makes (a rule's replacement, a macro's body, a separator) stands
// for one place, the one it was made for. A diagnostic about any byte of
// any stage's text can so point at the file and line it came from.
//
// Invariant: the pieces cover [0, size()) in order, without gaps.
#pragma once

#include <cstddef>
#include <vector>

namespace quorvane {

struct Place {
  int file = -1;  // -1: nowhere
  std::size_t offset = 0;
  bool operator==(const Place&) const = default;
};

// Anything that knows the place of a text's bytes.
class PlaceLookup {
 public:
  virtual ~PlaceLookup() = default;
  virtual Place placeOf(std::size_t position) const = 0;
};

class OriginMap final : public PlaceLookup {
 public:
  // `length` bytes copied, in order, from the file bytes that begin at `from`.
  void appendCopied(std::size_t length, Place from);
  // `length` bytes a stage made, all standing for `at`.
  void appendMade(std::size_t length, Place at);
  // The places of source's bytes [begin, end): a copy of that stretch of
  // the text `source` describes.
  void appendFrom(const OriginMap& source, std::size_t begin, std::size_t end);

  // The place of the byte at `position` (the last byte's for the end).
  Place placeOf(std::size_t position) const override;

  // Reads a map mostly front to back, as a rewrite does: a position at or
  // after the last one is found by stepping on from there, not by a search.
  class Reader {
   public:
    // `index` is where an earlier reader of the same map stopped.
    explicit Reader(const OriginMap& map, std::size_t index = 0) : map_(map), index_(index) {}
    std::size_t index() const { return index_; }
    Place placeOf(std::size_t position);
    // Appends the places of [begin, end) to `target`.
    void copyTo(OriginMap& target, std::size_t begin, std::size_t end);

   private:
    std::size_t pieceAt(std::size_t position);
    const OriginMap& map_;
    std::size_t index_ = 0;
  };
  // Whether any byte of [begin, end) was made by a stage.
  bool holdsMade(std::size_t begin, std::size_t end) const;

  std::size_t size() const { return size_; }
  // How many pieces the map holds: its memory, which a caller may bound.
  std::size_t pieceCount() const { return pieces_.size(); }
  void clear() {
    pieces_.clear();
    size_ = 0;
  }

 private:
  // A Place's fields side by side: 24 bytes where a Place and a flag take
  // 32. A text of millions of comments holds millions of pieces.
  struct Piece {
    std::size_t at;      // where in the text the piece begins
    std::size_t offset;  // the place's
    int file;            // the place's
    bool made;
    Place place() const { return Place{file, offset}; }
  };
  // The piece that holds `position`.
  std::size_t pieceAt(std::size_t position) const;
  void append(std::size_t length, Place place, bool made);

  std::vector<Piece> pieces_;
  std::size_t size_ = 0;

 public:
  // What a piece costs in memory, for a caller that bounds pieceCount().
  static constexpr std::size_t bytesPerPiece = sizeof(Piece);
};

}  // namespace quorvane
