// "Did you mean ...?" for a word that is not one the translator knows.
#pragma once

#include <initializer_list>
#include <optional>
#include <string_view>

namespace quorvane {

// The candidate that `word` misses by case alone or by at most two edits
// (a byte added, dropped or changed, or two neighbours swapped), nearest
// first; nothing when none is that near or `word` is one of them.
std::optional<std::string_view> nearMiss(std::string_view word,
                                         std::initializer_list<std::string_view> candidates);

}  // namespace quorvane
