// The "#" lines of the code: #define and #include.
#pragma once

#include <string>
#include <string_view>

#include "base/origin_map.h"
#include "preprocess/preprocessing.h"

namespace quorvane {

// Carries out one directive: `directive` is the text after the "#" up to,
// not including, the CR LF that ends its line. Returns what replaces the
// whole line: the contents of an included file wrapped in ";\r\n" and
// "\r\n;", or the empty text for a #define, for a file that cannot be read
// and for anything else. A #define adds a rule.
//
// With diagnostics, reports what the line does that its author may not
// expect, at preprocessing.linePlace, and fills `replacementOrigins` with
// the places of the returned text's bytes.
std::string handleDirective(std::string_view directive, Preprocessing& preprocessing,
                            OriginMap& replacementOrigins);
// The same without the places, for a caller that keeps none.
std::string handleDirective(std::string_view directive, Preprocessing& preprocessing);

}  // namespace quorvane
