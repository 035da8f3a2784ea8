/*
 * Formats diagnostics as report text and applies the warning policy to them. For each diagnostic,
 * appendDiagnostics asks silences first and promotes second, then appends the message, its hint
 * and its related places. Its result tells the commands whether to return errorReported.
 */
#include "cli/diagnostic_report.h"

namespace quorvane::cli {

namespace {

void appendPlace(std::string& report, const Diagnostic& diagnostic) {
  report.append(diagnostic.file)
      .append(":")
      .append(std::to_string(diagnostic.line))
      .append(":")
      .append(std::to_string(diagnostic.column))
      .append(": ");
}

}  // namespace

std::string diagnosticNameList() {
  std::string list;
  for (const DiagnosticKind& kind : diagnosticKinds) {
    if (!list.empty()) list.append(", ");
    list.append(kind.name);
  }
  return list;
}

// silenceAll wins even over an entry of true in shown. A kind without an entry is not silenced.
bool WarningPolicy::silences(DiagnosticId id) const {
  if (silenceAll) return true;
  const auto asked = shown.find(id);
  return asked != shown.end() && !asked->second;
}

// An entry for the kind decides before warningsAreErrors is looked at: with -Werror and
// -Wno-error=NAME the entry is false, so NAME stays a warning while kinds without an entry become
// errors.
bool WarningPolicy::promotes(DiagnosticId id) const {
  const auto asked = asErrors.find(id);
  return asked != asErrors.end() ? asked->second : warningsAreErrors;
}

bool appendDiagnostics(std::string& report, const std::vector<Diagnostic>& diagnostics,
                       const WarningPolicy& policy) {
  bool errorPrinted = false;
  for (const Diagnostic& diagnostic : diagnostics) {
    // A note of reports left out is graded as its kind is.
    const bool note = diagnostic.severity == Diagnostic::Severity::Note;
    const bool warning = (note ? kindOf(diagnostic.id).severity : diagnostic.severity) ==
                         Diagnostic::Severity::Warning;
    if (warning && policy.silences(diagnostic.id)) continue;
    const bool promoted = warning && policy.promotes(diagnostic.id);
    // A note does not set the result, even when its kind is promoted and it is tagged -Werror=.
    errorPrinted = errorPrinted || (!note && (!warning || promoted));

    appendPlace(report, diagnostic);
    report.append(note                   ? "note: "
                  : warning && !promoted ? "warning: "
                                         : "error: ")
        .append(diagnostic.message)
        .append(promoted ? " [-Werror=" : " [-W")
        .append(diagnostic.name())
        .append("]\n");
    if (!diagnostic.hint.empty()) {
      appendPlace(report, diagnostic);
      report.append("note: ").append(diagnostic.hint).append("\n");
    }
    for (const Diagnostic::Related& related : diagnostic.related) {
      report.append(related.file)
          .append(":")
          .append(std::to_string(related.line))
          .append(":")
          .append(std::to_string(related.column))
          .append(": note: ")
          .append(related.message)
          .append("\n");
    }
  }
  return errorPrinted;
}

}  // namespace quorvane::cli
