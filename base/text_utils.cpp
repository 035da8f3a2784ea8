/*
 * Cuts, trims, folds and rewrites byte strings, with replacement handed to the shared substring
 * search and trim built on the view that trimmed returns.
 */
#include "base/text_utils.h"

#include <limits>

#include "base/substring_search.h"

namespace quorvane {

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  if (from.empty()) return;
  // Within no bounds: the callers are the finishing passes, which never
  // lengthen the text, and tests.
  TranslationBounds unbounded;
  unbounded.textSize = std::string().max_size();
  unbounded.scanBytes = std::numeric_limits<std::size_t>::max();
  WorkBudget budget(unbounded);
  std::string spare;
  replaceOccurrences(text, SubstringSearch(from), to, budget, spare);
}

void split(std::vector<std::string>& list, std::string_view text, std::string_view delimiter,
           int limit) {
  // Destroys the old pieces first, so `text` must not view into one of them.
  list.clear();
  if (limit == 0) return;

  std::size_t start = 0;
  // Counts the uncut rest as a piece: with limit 2, "a,b,c" gives "a" and "b,c".
  int count = 1;
  while (limit < 0 || count < limit) {
    std::size_t hit = text.find(delimiter, start);
    if (hit == notFound) break;
    list.emplace_back(text.substr(start, hit - start));
    start = hit + delimiter.size();
    ++count;
  }
  // Runs even when nothing was cut, so an empty text gives one empty piece, as does the end of
  // "a,".
  list.emplace_back(text.substr(start));
}

std::string_view trimmed(std::string_view text) {
  std::size_t first = 0;
  while (first < text.size() && trimsAway(text[first])) ++first;
  std::size_t last = text.size();
  while (last > first && trimsAway(text[last - 1])) --last;
  return text.substr(first, last - first);
}

void trim(std::string& text) {
  std::string_view kept = trimmed(text);
  if (kept.size() == text.size()) return;
  // `kept` points into `text`, so its offset is taken before erasing; cutting the tail first keeps
  // that offset valid.
  std::size_t first = static_cast<std::size_t>(kept.data() - text.data());
  text.erase(first + kept.size());
  text.erase(0, first);
}

void toLowerAscii(std::string& text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
}

std::string lowerAscii(std::string_view text) {
  std::string lower(text);
  toLowerAscii(lower);
  return lower;
}

}  // namespace quorvane
