#include "preprocess/pending_text.h"

namespace quorvane {

PendingText::PendingText(std::string text, OriginMap origins) {
  pushFront(std::move(text), std::move(origins));
}

void PendingText::pushFront(std::string text, OriginMap origins) {
  if (!text.empty()) segments_.push_back(Segment{std::move(text), std::move(origins)});
}

bool PendingText::atEnd() {
  while (!segments_.empty() && segments_.back().read == segments_.back().text.size()) {
    segments_.pop_back();
  }
  return segments_.empty();
}

char PendingText::peek() { return segments_.back().text[segments_.back().read]; }

void PendingText::skip() { ++segments_.back().read; }

Place PendingText::place() {
  if (atEnd()) return {};
  const Segment& top = segments_.back();
  return top.origins.size() == 0 ? Place{} : top.origins.placeOf(top.read);
}

bool PendingText::copyUntilEither(std::string& out, char first, char second,
                                  const WorkBudget& budget, OriginMap* outOrigins) {
  while (!atEnd()) {
    Segment& top = segments_.back();
    const std::string_view unread = top.unread();
    std::size_t stop = 0;
    while (stop < unread.size() && unread[stop] != first && unread[stop] != second) ++stop;
    budget.checkGrowth(out.size(), stop);
    out.append(unread.substr(0, stop));
    if (outOrigins != nullptr) {
      OriginMap::Reader reader(top.origins, top.originPiece);
      reader.copyTo(*outOrigins, top.read, top.read + stop);
      top.originPiece = reader.index();
    }
    top.read += stop;
    if (stop < unread.size()) return true;
  }
  return false;
}

bool PendingText::readThrough(std::string_view end, std::string* collected) {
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
