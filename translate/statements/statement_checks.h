// What the statement translator will make of a text that its author may
// not expect: unbalanced parentheses, nesting past the bound, operators that
// it reads as "=", and a missing ";". Reads the text once, as the
// translator will get it, and reports at the places the bytes came from.
// Called by the pipeline only with diagnostics; changes nothing.
#pragma once

#include <string_view>

#include "base/diagnostic_sink.h"
#include "base/origin_map.h"

namespace quorvane {

void checkStatements(std::string_view text, const PlaceLookup& places, int nestingBound,
                     DiagnosticSink& sink);

}  // namespace quorvane
