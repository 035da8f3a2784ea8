#include "rules/plain_replacement.h"

#include "base/substring_search.h"

namespace quorvane {

bool replaceExactly(std::string& text, std::string_view from, std::string_view to,
                    std::size_t sizeLimit, std::string& spare) {
  if (from.empty()) return false;
  return replaceOccurrences(text, SubstringSearch(from), to, sizeLimit, spare);
}

bool replaceIgnoringCase(std::string& text, std::string_view from, std::string_view to,
                         std::size_t sizeLimit, std::string& spare) {
  if (from.empty()) return false;
  return replaceOccurrences(text, SubstringSearch(from, LetterCase::Folded), to, sizeLimit, spare);
}

}  // namespace quorvane
