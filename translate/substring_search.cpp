/*
 * Finds a byte string in a text by Knuth-Morris-Pratt matching and builds a replaced copy from the
 * hits. The constructor works out how much of a partial match survives a mismatch, and the search
 * uses that to move forward through the text without rereading earlier bytes. Replacement resumes
 * the search at the end of each hit, so hits do not overlap.
 */
#include "translate/substring_search.h"

#include <cstring>
#include <stdexcept>

#include "translate/text_utils.h"

namespace quorvane {

SubstringSearch::SubstringSearch(std::string_view needle)
    : needle_(needle), fallback_(needle.size(), 0) {
  std::size_t border = 0;
  // For "abab" the table becomes 0, 0, 1, 2: after "aba", a mismatch still leaves the last "a" as
  // a possible beginning.
  for (std::size_t i = 1; i < needle_.size(); ++i) {
    while (border > 0 && needle_[i] != needle_[border]) border = fallback_[border - 1];
    if (needle_[i] == needle_[border]) ++border;
    fallback_[i] = border;
  }
}

std::size_t SubstringSearch::findIn(std::string_view text, std::size_t from) const {
  if (from > text.size()) return notFound;
  const std::size_t length = needle_.size();
  if (length == 0) return from;

  std::size_t matched = 0;
  for (std::size_t i = from; i < text.size(); ++i) {
    if (matched == 0) {
      // Nothing matched yet: jump straight to the next possible first byte.
      const void* first = std::memchr(text.data() + i, needle_[0], text.size() - i);
      if (first == nullptr) return notFound;
      i = static_cast<std::size_t>(static_cast<const char*>(first) - text.data());
      matched = 1;
    } else {
      while (matched > 0 && text[i] != needle_[matched]) matched = fallback_[matched - 1];
      if (text[i] == needle_[matched]) ++matched;
    }
    if (matched == length) return i + 1 - length;
  }
  return notFound;
}

// Offsets found in `searched` are used to cut `text`, so the two must correspond byte for byte.
bool replaceOccurrences(std::string& text, std::string_view searched,
                        const SubstringSearch& search, std::string_view to,
                        std::size_t sizeLimit) {
  std::size_t hit = search.findIn(searched, 0);
  if (hit == notFound) return false;

  std::string out;
  out.reserve(text.size());
  std::size_t copiedUpTo = 0;
  while (hit != notFound) {
    out.append(text, copiedUpTo, hit - copiedUpTo);
    out.append(to);
    if (out.size() > sizeLimit) throw std::length_error("replacement result too large");
    copiedUpTo = hit + search.size();
    hit = search.findIn(searched, copiedUpTo);
  }
  out.append(text, copiedUpTo, notFound);
  // `text` is untouched until here, so a throw above leaves it as it was.
  text.swap(out);
  return true;
}

}  // namespace quorvane
