// Repeated left-to-right search for one fixed text: Knuth-Morris-Pratt, whose
// failure function lets a mismatch continue without re-reading the text.
//
// A plain find compares the whole needle again at every candidate position,
// which costs the length of the needle times the length of the text when the
// two share long runs. Rules and macro names come from the code itself, so
// both can be long; this search never steps back in the text it reads.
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

  // The first occurrence that begins at or after `from`, or notFound. An
  // empty needle is found at `from` itself (when `from` is inside the text
  // or at its end). Costs O(text from `from` up to the end of the hit).
  std::size_t findIn(std::string_view text, std::size_t from) const;

  std::size_t size() const { return needle_.size(); }

 private:
  template <bool folded>
  std::size_t find(std::string_view text, std::size_t from) const;

  std::string needle_;  // folded when the search is
  bool folded_;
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
};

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
