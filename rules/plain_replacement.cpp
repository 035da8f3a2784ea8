#include "rules/plain_replacement.h"

#include "rules/text_size_limit.h"
#include "translate/substring_search.h"

namespace quorvane {

bool replaceExactly(std::string& text, std::string_view from, std::string_view to,
                    std::string& spare) {
  if (from.empty()) return false;
  return replaceOccurrences(text, SubstringSearch(from), to, maxRewrittenTextSize, spare);
}

bool replaceIgnoringCase(std::string& text, std::string_view from, std::string_view to,
                         std::string& spare) {
  if (from.empty()) return false;
  return replaceOccurrences(text, SubstringSearch(from, LetterCase::Folded), to,
                            maxRewrittenTextSize, spare);
}

}  // namespace quorvane
