// The part of the code text that the comment scanner has not read yet.
//
// It is a stack of segments, the top one read first. The text that a
// directive puts in place of its line is pushed on top, so it is read next,
// before the rest of the text that held the directive, and that rest is
// never copied. Every read works across segment boundaries: a block comment
// opened in an included file runs on into the text after the #include line,
// just as it would if the file's text stood in the code itself.
//
// With diagnostics, each segment carries the places its bytes came from,
// and what is copied out carries them along.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/origin_map.h"
#include "base/work_budget.h"

namespace quorvane {

class PendingText {
 public:
  explicit PendingText(std::string text, OriginMap origins = {});

  // Puts `text` in front of everything still unread.
  void pushFront(std::string text, OriginMap origins = {});

  bool atEnd() {
    // Mostly the top segment has more to read; popping those read is rare.
    if (!segments_.empty() && segments_.back().read < segments_.back().text.size()) return false;
    return popRead();
  }
  // The next byte; only when not atEnd().
  char peek();
  // Reads past the next byte; only when not atEnd().
  void skip();
  // Where the next byte came from; nowhere when no places are kept or the
  // text has ended.
  Place place();

  // Appends to `out` every byte before the next `first` or `second` and stops
  // in front of it, and their places to `outOrigins` unless it is null.
  // False when the text ended first. Throws BoundExceeded before `out` would
  // grow past the budget's text size; charges the budget for what it reads.
  bool copyUntilEither(std::string& out, char first, char second, WorkBudget& budget,
                       OriginMap* outOrigins = nullptr);
  // The same, except that it also stops at `offset` of the text it was made
  // with, where only that text is left and the copy would pass the offset
  // or stop there: the scan is then in plain text at `offset`, with nothing
  // in front of the rest.
  enum class CopyEnd { AtEither, AtEnd, AtOffset };
  CopyEnd copyUntilEitherOr(std::size_t offset, std::string& out, char first, char second,
                            WorkBudget& budget, OriginMap* outOrigins);
  // Whether the reading of the text it was made with went past `offset`.
  bool readPast(std::size_t offset) const {
    return segments_.empty() || segments_.front().read > offset;
  }
  // Reads past everything still unread: for a scan that took the rest of
  // the text from elsewhere.
  void skipRest();
  // Whether the bytes of the text it was made with are at `bytes`, and so
  // stay there while it lives: a string moved in keeps the bytes it held on
  // the heap, and a text that was not on the heap is not at `bytes`.
  bool keepsBytesAt(const char* bytes) const {
    return !segments_.empty() && segments_.front().text.data() == bytes;
  }

  // Reads up to and including the next occurrence of the two-byte `end`, or
  // to the end of the text. The bytes before `end` are appended to
  // `collected` unless it is null. False when `end` was not found. Charges
  // the budget for what it reads.
  bool readThrough(std::string_view end, std::string* collected, WorkBudget& budget);

  // The memory of the largest segment read to its end, emptied: after the
  // scan, that of the code's own text, for the next stage to write into.
  std::string takeSpent() &&;

 private:
  struct Segment {
    std::string text;
    OriginMap origins;            // empty when no places are kept
    std::size_t read = 0;         // bytes of `text` already read
    std::size_t originPiece = 0;  // where the last copy's places were found
    std::string_view unread() const { return std::string_view(text).substr(read); }
  };
  // Pops the segments read to their end; true when none is left.
  bool popRead();
  // Invariant after atEnd(): the top segment has at least one unread byte.
  std::vector<Segment> segments_;
  std::string spent_;
};

}  // namespace quorvane
