// What the statement translator will make of a text that its author may
// not expect: unbalanced parentheses, nesting past the bound, operators that
// it reads as "=", and a missing ";". Reads the text once, as the
// translator will get it, and reports at the places the bytes came from.
// Called by the pipeline only with diagnostics; changes nothing.
#pragma once

#include <string_view>

#include "base/diagnostic_context.h"

namespace quorvane {

// The diagnostics' places know where the bytes of `text` came from. Writes
// to the sink only, so it may run beside a translation that reads `text`.
void checkStatements(std::string_view text, int nestingBound, DiagnosticContext& diagnostics);

}  // namespace quorvane
