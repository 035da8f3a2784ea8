/*
 * Both functions turn `from` into a SubstringSearch and leave the scan and the rebuild to
 * replaceOccurrences; they differ only in whether the search folds letter case.
 */
#include "rules/plain_replacement.h"

#include "base/substring_search.h"

namespace quorvane {

bool replaceExactly(std::string& text, std::string_view from, std::string_view to,
                    WorkBudget& budget, std::string& spare, RewriteObserver* observer) {
  // Returns before the budget, `spare` or the observer is touched.
  if (from.empty()) return false;
  return replaceOccurrences(text, SubstringSearch(from), to, budget, spare, observer);
}

bool replaceIgnoringCase(std::string& text, std::string_view from, std::string_view to,
                         WorkBudget& budget, std::string& spare, RewriteObserver* observer) {
  if (from.empty()) return false;
  return replaceOccurrences(text, SubstringSearch(from, LetterCase::Folded), to, budget, spare,
                            observer);
}

}  // namespace quorvane
