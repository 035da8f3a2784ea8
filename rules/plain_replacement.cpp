#include "rules/plain_replacement.h"

#include "rules/text_size_limit.h"
#include "translate/substring_search.h"
#include "translate/text_utils.h"

namespace quorvane {

bool replaceExactly(std::string& text, std::string_view from, std::string_view to) {
  if (from.empty()) return false;
  return replaceOccurrences(text, text, SubstringSearch(from), to, maxRewrittenTextSize);
}

bool replaceIgnoringCase(std::string& text, std::string_view from, std::string_view to) {
  if (from.empty()) return false;
  std::string foldedFrom(from);
  toLowerAscii(foldedFrom);
  // Folding keeps every length, so a position in the folded copy is the same
  // position in the text: the copy is folded once and only ever searched.
  std::string folded = text;
  toLowerAscii(folded);
  return replaceOccurrences(text, folded, SubstringSearch(foldedFrom), to, maxRewrittenTextSize);
}

}  // namespace quorvane
