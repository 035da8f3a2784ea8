// The later part of a long text, scanned for comments on a second thread
// while the comment scanner reads the earlier part.
//
// The part begins at a line start, and a line start is never inside a line
// comment or a directive. Where the scanner reaches it in plain text, with
// nothing pending in front of the rest (PendingText::copyUntilEitherOr),
// its scan of the rest depends on nothing it read before but the options
// and the rules, which only directives and comment codes touch; so a scan
// that starts there in plain text, meets neither and reports nothing, gives
// the same text, places and bytes read as the scanner's own, and the
// scanner takes it instead of scanning on.
//
// So the part's scan gives up at a directive, at a line comment that is or
// looks like a comment code, and at a block comment without an end; the
// scanner then scans on itself, as it would have without the part.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "base/bounds.h"
#include "base/origin_map.h"
#include "base/side_work.h"

namespace quorvane {

struct LaterPart {
  // Where in the text the part begins: a line start, or the text's size
  // when there is no part.
  std::size_t begin = 0;
  // The places of the part's bytes, position 0 at `begin`; empty when no
  // places are followed.
  OriginMap placesIn;

  // What the scan of the part gives, when `scanned`: the scanned text, the
  // places of its bytes and the bytes read, in the budget's measure.
  bool scanned = false;
  std::string out;
  OriginMap placesOut;
  std::size_t bytesRead = 0;

  // Set once the scanner will not take the part: its scan then stops early.
  std::atomic<bool> unwanted{false};
};

// Plans the later part of `text`: from the first line start at or after
// `callerShare` of it. `places` is the map of the text's places, null when
// none are followed; the part's must all be copied from `file`, or there
// is no part.
void planLaterPart(std::string_view text, double callerShare, const OriginMap* places, int file,
                   LaterPart& part);

// Scans text[part.begin, end) into `part`. Gives up past `bounds`, past
// `pieceBound` pieces of places (where the scanner stops following them),
// and without memory. Never throws.
void scanLaterPart(std::string_view text, std::size_t pieceBound, const TranslationBounds& bounds,
                   LaterPart& part) noexcept;

// scanLaterPart on a side work. Its end tells the scan to stop and waits
// for it: made after everything the scan reads, it goes before any of it,
// also when the scanner throws.
class LaterPartScan {
 public:
  LaterPartScan(std::string_view text, std::size_t pieceBound, const TranslationBounds& bounds,
                LaterPart& part)
      : scan_(
            [text, pieceBound, &bounds, &part] { scanLaterPart(text, pieceBound, bounds, part); }),
        part_(part) {}
  LaterPartScan(const LaterPartScan&) = delete;
  LaterPartScan& operator=(const LaterPartScan&) = delete;
  ~LaterPartScan() {
    stop();
    waitForIt();
  }

  // False when `work` lends no thread.
  bool start(SideWork& work) {
    if (!work.start(scan_)) return false;
    work_ = &work;
    return true;
  }
  void stop() { part_.unwanted = true; }
  void waitForIt() {
    if (work_ != nullptr) work_->finish();
  }

 private:
  const std::function<void()> scan_;
  LaterPart& part_;
  SideWork* work_ = nullptr;
};

}  // namespace quorvane
