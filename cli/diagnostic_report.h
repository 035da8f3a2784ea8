// The diagnostics as the tool prints them, one line each, so that an
// editor's problem matcher sees one entry per line:
//   FILE:LINE:COL: warning: MESSAGE [-WNAME]
//   FILE:LINE:COL: note: HINT
// and how -w, -Wno-NAME and -Werror select and grade them.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "base/diagnostic.h"

namespace quorvane::cli {

struct WarningPolicy {
  bool silenceAll = false;          // -w
  std::set<DiagnosticId> silenced;  // -Wno-NAME
  bool warningsAreErrors = false;   // -Werror
};

// Every diagnostic name, separated by ", ".
std::string diagnosticNameList();

// Appends the diagnostics the policy lets through, in the order given, each
// followed by its hint as a note. Errors are never silenced. True when one
// of them was printed as an error.
bool appendDiagnostics(std::string& report, const std::vector<Diagnostic>& diagnostics,
                       const WarningPolicy& policy);

}  // namespace quorvane::cli
