#include "base/substring_search.h"

#include <cstring>

#include "base/text_utils.h"

namespace quorvane {

namespace {

char foldedByte(char byte) {
  return (byte >= 'A' && byte <= 'Z') ? static_cast<char>(byte + ('a' - 'A')) : byte;
}

// The first position at or after `from` whose byte, folded when `folded`,
// is `first` (itself folded); notFound when there is none.
template <bool folded>
std::size_t nextCandidate(std::string_view text, std::size_t from, char first) {
  if constexpr (!folded) {
    const void* hit = std::memchr(text.data() + from, first, text.size() - from);
    return hit == nullptr ? notFound
                          : static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
  } else {
    for (std::size_t i = from; i < text.size(); ++i) {
      if (foldedByte(text[i]) == first) return i;
    }
    return notFound;
  }
}

}  // namespace

SubstringSearch::SubstringSearch(std::string_view needle, LetterCase letterCase)
    : needle_(needle), folded_(letterCase == LetterCase::Folded), fallback_(needle.size(), 0) {
  if (folded_) toLowerAscii(needle_);
  std::size_t border = 0;
  for (std::size_t i = 1; i < needle_.size(); ++i) {
    while (border > 0 && needle_[i] != needle_[border]) border = fallback_[border - 1];
    if (needle_[i] == needle_[border]) ++border;
    fallback_[i] = border;
  }
}

std::size_t SubstringSearch::findIn(std::string_view text, std::size_t from) const {
  if (from > text.size()) return notFound;
  if (needle_.empty()) return from;
  return folded_ ? find<true>(text, from) : find<false>(text, from);
}

template <bool folded>
std::size_t SubstringSearch::find(std::string_view text, std::size_t from) const {
  const std::size_t length = needle_.size();
  std::size_t matched = 0;
  for (std::size_t i = from; i < text.size(); ++i) {
    if (matched == 0) {
      // Nothing matched yet: jump straight to the next possible first byte.
      i = nextCandidate<folded>(text, i, needle_[0]);
      if (i == notFound) return notFound;
      matched = 1;
    } else {
      const char byte = folded ? foldedByte(text[i]) : text[i];
      while (matched > 0 && byte != needle_[matched]) matched = fallback_[matched - 1];
      if (byte == needle_[matched]) ++matched;
    }
    if (matched == length) return i + 1 - length;
  }
  return notFound;
}

bool replaceOccurrences(std::string& text, const SubstringSearch& search, std::string_view to,
                        WorkBudget& budget, std::string& spare, RewriteObserver* observer) {
  std::size_t hit = search.findIn(text, 0);
  if (hit == notFound) return false;

  std::string& out = spare;
  out.clear();
  out.reserve(text.size());
  std::size_t copiedUpTo = 0;
  const auto append = [&](std::string_view piece) {
    budget.checkGrowth(out.size(), piece.size());
    out.append(piece);
  };
  const std::string_view whole = text;
  while (hit != notFound) {
    budget.chargeItem();
    append(whole.substr(copiedUpTo, hit - copiedUpTo));
    append(to);
    if (observer != nullptr) {
      observer->copied(copiedUpTo, hit);
      observer->made(to.size(), hit, search.size());
    }
    copiedUpTo = hit + search.size();
    hit = search.findIn(text, copiedUpTo);
  }
  append(whole.substr(copiedUpTo));
  if (observer != nullptr) observer->copied(copiedUpTo, whole.size());
  text.swap(out);
  return true;
}

}  // namespace quorvane
