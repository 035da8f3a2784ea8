// The diagnostics as the tool prints them, one line each, so that an
// editor's problem matcher sees one entry per line:
//   FILE:LINE:COL: warning: MESSAGE [-WNAME]
//   FILE:LINE:COL: note: HINT
// and how -w, -Wno-NAME and -Werror select and grade them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "base/diagnostic.h"

namespace quorvane::cli {

// What -w, -WNAME, -Wno-NAME, -Werror, -Wno-error, -Werror=NAME and
// -Wno-error=NAME asked for, as GCC reads them: an option for one kind
// beats -Werror and -Wno-error whatever their order, and of two options
// for the same kind the later one counts.
struct WarningPolicy {
  bool silenceAll = false;                // -w: no warning, whatever else is asked
  bool warningsAreErrors = false;         // -Werror; -Wno-error undoes it
  std::map<DiagnosticId, bool> shown;     // -WNAME true, -Wno-NAME false
  std::map<DiagnosticId, bool> asErrors;  // -Werror=NAME true, -Wno-error=NAME false

  // Whether a warning of this kind is left out.
  bool silences(DiagnosticId id) const;
  // Whether a warning of this kind is printed as an error.
  bool promotes(DiagnosticId id) const;
};

// Every diagnostic name, separated by ", ".
std::string diagnosticNameList();

// Appends the diagnostics the policy lets through, in the order given, each
// followed by its hint as a note. Errors are never silenced, and a note of
// reports left out goes with its kind. True when one of them was printed as
// an error.
bool appendDiagnostics(std::string& report, const std::vector<Diagnostic>& diagnostics,
                       const WarningPolicy& policy);

}  // namespace quorvane::cli
