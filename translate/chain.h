// Sequence chaining: turning a list of expressions into one expression made
// of the host's exec3( and exec2( sequence calls.
#pragma once

#include <string>
#include <vector>

namespace quorvane {

// One grouping pass: groups of three from the front become exec3(...), a
// remainder of two becomes exec2(...), a remainder of one stays as it is.
void chainPass(std::vector<std::string>& list);

// Applies chainPass until one element is left and returns it; an empty list
// gives the empty text.
std::string chainToOne(std::vector<std::string> list);

}  // namespace quorvane
