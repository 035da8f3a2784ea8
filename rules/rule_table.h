// The process-wide table of rewrite rules, filled while one piece of code is
// preprocessed and applied to it right after.
#pragma once

namespace quorvane {

// Empties the table; the driver calls it at the start of every translation.
void clearRules();

}  // namespace quorvane
