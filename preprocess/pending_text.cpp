#include "preprocess/pending_text.h"

#include "preprocess/find_either.h"

namespace quorvane {

PendingText::PendingText(std::string text, OriginMap origins) {
  pushFront(std::move(text), std::move(origins));
}

void PendingText::pushFront(std::string text, OriginMap origins) {
  if (!text.empty()) segments_.push_back(Segment{std::move(text), std::move(origins)});
}

bool PendingText::popRead() {
  while (!segments_.empty() && segments_.back().read == segments_.back().text.size()) {
    std::string& read = segments_.back().text;
    if (read.capacity() > spent_.capacity()) spent_.swap(read);
    segments_.pop_back();
  }
  return segments_.empty();
}

std::string PendingText::takeSpent() && {
  spent_.clear();
  return std::move(spent_);
}

char PendingText::peek() { return segments_.back().text[segments_.back().read]; }

void PendingText::skip() { ++segments_.back().read; }

Place PendingText::place() {
  if (atEnd()) return {};
  Segment& top = segments_.back();
  if (top.origins.size() == 0) return {};
  // From where the last copy's places were found: the scan asks for the
  // place of each comment and directive it meets, in text order.
  OriginMap::Reader reader(top.origins, top.originPiece);
  const Place place = reader.placeOf(top.read);
  top.originPiece = reader.index();
  return place;
}

bool PendingText::copyUntilEither(std::string& out, char first, char second, WorkBudget& budget,
                                  OriginMap* outOrigins) {
  return copyUntilEitherOr(std::string::npos, out, first, second, budget, outOrigins) ==
         CopyEnd::AtEither;
}

PendingText::CopyEnd PendingText::copyUntilEitherOr(std::size_t offset, std::string& out,
                                                    char first, char second, WorkBudget& budget,
                                                    OriginMap* outOrigins) {
  while (!atEnd()) {
    Segment& top = segments_.back();
    const std::string_view unread = top.unread();
    std::size_t stop = findEither(unread, first, second);
    // Where the copy to the byte passes a bound, it does so as a whole, so
    // that a scan that stops at the offset and one that does not pass it
    // at the same count of bytes read.
    const bool toOffset = segments_.size() == 1 && top.read <= offset &&
                          offset - top.read <= stop && stop <= budget.scanLeft() &&
                          budget.allowsGrowth(out.size(), stop);
    if (toOffset) stop = offset - top.read;
    budget.chargeScan(stop);
    budget.checkGrowth(out.size(), stop);
    out.append(unread.substr(0, stop));
    if (outOrigins != nullptr) {
      OriginMap::Reader reader(top.origins, top.originPiece);
      reader.copyTo(*outOrigins, top.read, top.read + stop);
      top.originPiece = reader.index();
    }
    top.read += stop;
    if (toOffset) return CopyEnd::AtOffset;
    if (stop < unread.size()) return CopyEnd::AtEither;
  }
  return CopyEnd::AtEnd;
}

void PendingText::skipRest() {
  for (Segment& segment : segments_) segment.read = segment.text.size();
}

bool PendingText::readThrough(std::string_view end, std::string* collected, WorkBudget& budget) {
  // True when the last byte read was end[0], at the end of a segment.
  bool endBegun = false;
  while (!atEnd()) {
    Segment& top = segments_.back();
    const std::string_view unread = top.unread();
    if (endBegun && unread.front() == end[1]) {
      if (collected != nullptr) collected->pop_back();
      top.read += 1;
      return true;
    }
    const std::size_t hit = unread.find(end);
    budget.chargeScan(hit != std::string_view::npos ? hit + end.size() : unread.size());
    if (hit != std::string_view::npos) {
      if (collected != nullptr) collected->append(unread.substr(0, hit));
      top.read += hit + end.size();
      return true;
    }
    if (collected != nullptr) collected->append(unread);
    endBegun = unread.back() == end[0];
    top.read = top.text.size();
  }
  return false;
}

}  // namespace quorvane
