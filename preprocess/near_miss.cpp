#include "preprocess/near_miss.h"

#include <algorithm>
#include <string>
#include <vector>

namespace quorvane {

namespace {

char folded(char byte) {
  return (byte >= 'A' && byte <= 'Z') ? static_cast<char>(byte + 32) : byte;
}

// Edits between the two words with A-Z folded (optimal string alignment),
// or a value above `limit` when they are further apart.
std::size_t distance(std::string_view a, std::string_view b, std::size_t limit) {
  if (a.size() > b.size() + limit || b.size() > a.size() + limit) return limit + 1;
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t cost = folded(a[i - 1]) == folded(b[j - 1]) ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      if (i > 1 && j > 1 && folded(a[i - 1]) == folded(b[j - 2]) &&
          folded(a[i - 2]) == folded(b[j - 1])) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

}  // namespace

std::optional<std::string_view> nearMiss(std::string_view word,
                                         std::initializer_list<std::string_view> candidates) {
  // Long words are no near miss of the short keys; this also keeps the work
  // small for a long line.
  constexpr std::size_t limit = 2;
  std::optional<std::string_view> best;
  std::size_t bestDistance = limit + 1;
  for (std::string_view candidate : candidates) {
    if (word == candidate) return std::nullopt;
    const std::size_t d = distance(word, candidate, limit);
    if (d < bestDistance) {
      best = candidate;
      bestDistance = d;
    }
  }
  return best;
}

}  // namespace quorvane
