// The search the comment scanner spends most of its time in.
#pragma once

#include <cstddef>
#include <string_view>

namespace quorvane {

// Where the first `first` or `second` stands in `text`, or its size.
std::size_t findEither(std::string_view text, char first, char second);

}  // namespace quorvane
