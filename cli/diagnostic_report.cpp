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

bool appendDiagnostics(std::string& report, const std::vector<Diagnostic>& diagnostics,
                       const WarningPolicy& policy) {
  bool errorPrinted = false;
  for (const Diagnostic& diagnostic : diagnostics) {
    const bool warning = diagnostic.severity == Diagnostic::Severity::Warning;
    if (warning && (policy.silenceAll || policy.silenced.contains(diagnostic.id))) continue;
    const bool promoted = warning && policy.warningsAreErrors;
    errorPrinted = errorPrinted || !warning || promoted;

    appendPlace(report, diagnostic);
    report.append(warning && !promoted ? "warning: " : "error: ")
        .append(diagnostic.message)
        .append(promoted ? " [-Werror=" : " [-W")
        .append(diagnostic.name())
        .append("]\n");
    if (!diagnostic.hint.empty()) {
      appendPlace(report, diagnostic);
      report.append("note: ").append(diagnostic.hint).append("\n");
    }
  }
  return errorPrinted;
}

}  // namespace quorvane::cli
