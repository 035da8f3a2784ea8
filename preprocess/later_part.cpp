#include "preprocess/later_part.h"

#include <algorithm>
#include <optional>

#include "base/text_utils.h"
#include "base/work_budget.h"
#include "preprocess/find_either.h"

namespace quorvane {

namespace {

constexpr std::string_view lineEnd = "\r\n";
constexpr std::string_view blockCommentEnd = "*/";

// The scan, as the comment scanner's loop reads a text with nothing pushed
// in front of it: the same searches, the same charges in the same amounts.
// False where it gives up.
bool scan(std::string_view text, std::size_t pieceBound, WorkBudget& budget, LaterPart& part) {
  std::string& out = part.out;
  const std::size_t begin = part.begin;
  OriginMap* const outPlaces = part.placesIn.size() > 0 ? &part.placesOut : nullptr;
  std::optional<OriginMap::Reader> places;
  if (outPlaces != nullptr) places.emplace(part.placesIn);
  std::size_t read = begin;
  while (!part.unwanted.load(std::memory_order_relaxed)) {
    const std::size_t stop = findEither(text.substr(read), '/', '#');
    budget.chargeScan(stop);
    budget.checkGrowth(out.size(), stop);
    out.append(text.substr(read, stop));
    if (outPlaces != nullptr) {
      places->copyTo(*outPlaces, read - begin, read + stop - begin);
      if (outPlaces->pieceCount() > pieceBound) return false;
    }
    read += stop;
    if (read == text.size()) return true;
    const std::size_t at = read++;
    budget.chargeItem();
    if (text[at] == '#') return false;
    if (read < text.size() && text[read] == '*') {
      // From the "*" of the opening, which may be the "*" of the closing.
      const std::size_t end = text.find(blockCommentEnd, read);
      if (end == notFound) return false;
      budget.chargeScan(end + blockCommentEnd.size() - read);
      read = end + blockCommentEnd.size();
    } else if (read < text.size() && text[read] == '/') {
      ++read;
      const std::size_t end = std::min(text.find(lineEnd, read), text.size());
      budget.chargeScan(end == text.size() ? end - read : end + lineEnd.size() - read);
      // A comment code, or a comment that only looks like one.
      if (trimmed(text.substr(read, end - read)).starts_with('$')) return false;
      read = std::min(end + lineEnd.size(), text.size());
    } else {
      out.push_back('/');
      if (outPlaces != nullptr) outPlaces->appendCopied(1, places->placeOf(at - begin));
    }
  }
  return false;
}

}  // namespace

void planLaterPart(std::string_view text, double callerShare, const OriginMap* places, int file,
                   LaterPart& part) {
  const auto share = static_cast<std::size_t>(static_cast<double>(text.size()) * callerShare);
  const std::size_t lineStart = text.find(lineEnd, std::min(share, text.size()));
  part.begin = lineStart == notFound ? text.size() : lineStart + lineEnd.size();
  if (places == nullptr || part.begin == text.size()) return;
  part.placesIn.appendFrom(*places, part.begin, text.size());
  // A line comment on a global code's last line is diagnosed, one on the
  // code's own lines is not: the part is all the code's own text.
  const Place first = part.placesIn.placeOf(0);
  if (part.placesIn.pieceCount() != 1 || first.file != file ||
      part.placesIn.holdsMade(0, part.placesIn.size())) {
    part.begin = text.size();
  }
}

void scanLaterPart(std::string_view text, std::size_t pieceBound, const TranslationBounds& bounds,
                   LaterPart& part) noexcept {
  try {
    // A budget of its own: the scanner charges what this one counted when
    // it takes the part, so a translation passes its bounds where it would
    // have without the part.
    WorkBudget budget(bounds);
    part.out.reserve(text.size() - part.begin);
    part.scanned = scan(text, pieceBound, budget, part);
    part.bytesRead = budget.scanned();
  } catch (...) {
    part.scanned = false;
  }
}

}  // namespace quorvane
