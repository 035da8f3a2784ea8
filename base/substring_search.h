// Repeated left-to-right search for one fixed text.
//
// Where the machine has SSE2 (or AVX2), candidates are picked 16 (or 32)
// positions at a time by the needle's first and last bytes, and each is
// verified; a needle that makes the verifications cost more than the text
// read so far hands over to Knuth-Morris-Pratt, whose failure function lets
// a mismatch continue without re-reading the text. Elsewhere that search
// runs alone.
//
// A plain find compares the whole needle again at every candidate position,
// which costs the length of the needle times the length of the text when the
// two share long runs. Rules and macro names come from the code itself, so
// both can be long; this search reads each byte of the text a bounded number
// of times, whatever the needle.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/work_budget.h"

namespace quorvane {

// Whether A-Z and a-z count as the same byte, in the needle and the text.
enum class LetterCase { Exact, Folded };

class SubstringSearch {
 public:
  explicit SubstringSearch(std::string_view needle, LetterCase letterCase = LetterCase::Exact);

  // The instructions a search uses: the best the machine offers, or, for
  // tests that compare the ways on any machine, one of them. Every way
  // gives the same results.
  enum class Way { Best, Avx2, Sse2, Portable };
  // Whether this build, on this machine, can search that way.
  static bool machineHas(Way way);

  // The first occurrence that begins at or after `from`, or notFound. An
  // empty needle is found at `from` itself (when `from` is inside the text
  // or at its end). Costs O(text from `from` up to the end of the hit).
  std::size_t findIn(std::string_view text, std::size_t from, Way way = Way::Best) const;

  // The occurrences a left-to-right rewrite meets from `from` on: the first
  // at or after `from`, each next one at or after the end of the one
  // before. Stores at most `capacity` (at least 1) in `hits`, in order, and
  // returns how many; fewer than `capacity` means there are no more. The
  // needle must not be empty. Costs O(text from `from` up to the end of the
  // last hit stored, or to the end of the text when fewer were found).
  std::size_t findSeries(std::string_view text, std::size_t from, std::size_t* hits,
                         std::size_t capacity, Way way = Way::Best) const;

  std::size_t size() const { return needle_.size(); }

 private:
  template <bool folded>
  std::size_t find(std::string_view text, std::size_t from) const;
  template <bool folded>
  std::size_t findSeriesAs(std::string_view text, std::size_t from, std::size_t* hits,
                           std::size_t capacity, Way way) const;

  std::string needle_;  // folded when the search is
  bool folded_;
  // The filter on a candidate's first and last bytes: a text byte `b`
  // passes for needle byte `n` when (b | mask) == n, where the mask is 0x20
  // for a letter of a folded needle and 0 otherwise, which is exactly
  // "b folded equals n".
  unsigned char firstMask_ = 0;
  unsigned char lastMask_ = 0;
  // fallback_[k]: the length of the longest proper prefix of the needle's
  // first k+1 bytes that is also a suffix of them.
  std::vector<std::size_t> fallback_;
};

// Told how a rewrite builds its output from its input, so that the places
// of the input's bytes can follow them (see OriginMap).
class RewriteObserver {
 public:
  virtual ~RewriteObserver() = default;
  // The output goes on with a copy of the input's bytes [begin, end).
  virtual void copied(std::size_t begin, std::size_t end) = 0;
  // The output goes on with `length` bytes made for the input's stretch
  // [at, at + replaced): a replacement, or part of an expansion.
  virtual void made(std::size_t length, std::size_t at, std::size_t replaced) = 0;
  // A replacement at a series of hits, told in one call: for each hit in
  // order, copied() from the end of the hit before (`copiedFrom` for the
  // first) up to the hit, then made(madeLength, hit, replaced).
  virtual void replacedAt(std::size_t copiedFrom, const std::size_t* hits, std::size_t count,
                          std::size_t madeLength, std::size_t replaced) {
    for (std::size_t i = 0; i < count; ++i) {
      copied(copiedFrom, hits[i]);
      made(madeLength, hits[i], replaced);
      copiedFrom = hits[i] + replaced;
    }
  }
};

// The room a rewrite of a text of `size` bytes makes for its output: when
// the output may be longer than the text, an eighth more (within the text
// size bound), so that a text that grows a little is not moved to a larger
// buffer half way through the rewrite.
inline std::size_t rewriteRoom(std::size_t size, bool mayGrow, const WorkBudget& budget) {
  if (!mayGrow) return size;
  const std::size_t bound = budget.bounds().textSize;
  const std::size_t roomy = size + size / 8;
  return size >= bound ? size : roomy < bound ? roomy : bound;
}

// Reserves `room` bytes for a rewrite's output, charging the budget for the
// memory the reservation takes beyond what `out` held.
inline void reserveRewriteRoom(std::string& out, std::size_t room, WorkBudget& budget) {
  if (room > out.capacity()) budget.chargeMemory(room - out.capacity());
  out.reserve(room);
}

// Replaces by `to` each occurrence that `search` finds in `text`, left to
// right and without overlap; inserted text is never searched. Charges the
// budget for every occurrence and throws BoundExceeded before it would
// build a text larger than the budget allows. True when anything was
// replaced.
//
// The result is built in `spare` and swapped with `text`, so `spare` ends up
// holding anything; a caller that rewrites one text many times passes the
// same spare each time, and after the first few rewrites no new memory is
// needed for any of them.
bool replaceOccurrences(std::string& text, const SubstringSearch& search, std::string_view to,
                        WorkBudget& budget, std::string& spare,
                        RewriteObserver* observer = nullptr);

}  // namespace quorvane
