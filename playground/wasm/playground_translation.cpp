/*
 * Runs one translation for the page and turns its outcome into plain values that can be encoded.
 * The texts are cut at their first zero byte, passed to translateCode with the request's library
 * as include source, and the diagnostics that come back are filtered by the warning switches. The
 * switches play no part in the translation itself.
 */
#include "playground/wasm/playground_translation.h"

#include <algorithm>
#include <optional>

#include "translate/pipeline/pipeline.h"

namespace quorvane::playground {

namespace {

// Shortens the text in place: "x = 1", a zero byte and "; z = 3" become "x = 1". Text without a
// zero byte is left as it is.
void cutAtZero(std::string& text) {
  if (const std::size_t zero = text.find('\0'); zero != std::string::npos) text.resize(zero);
}

// What the page shows of a diagnostic once the switches have had their say;
// nothing for a silenced warning. The one place that reads a Diagnostic.
std::optional<ShownDiagnostic> shown(const Diagnostic& diagnostic,
                                     const WarningSwitches& switches) {
  ShownDiagnostic entry;
  entry.name = std::string(diagnostic.name());
  const bool warning = diagnostic.severity == Diagnostic::Severity::Warning;
  // Tested before the level is chosen, so a silenced warning is dropped even when asErrors is set.
  // An error passes whatever names are silenced.
  if (warning && switches.silenced.contains(entry.name)) return std::nullopt;
  entry.level = !warning            ? ShownDiagnostic::Level::Error
                : switches.asErrors ? ShownDiagnostic::Level::PromotedWarning
                                    : ShownDiagnostic::Level::Warning;
  entry.file = diagnostic.file;
  entry.line = diagnostic.line;
  entry.column = diagnostic.column;
  entry.message = diagnostic.message;
  entry.hint = diagnostic.hint;
  return entry;
}

}  // namespace

std::vector<WarningName> warningNames() {
  std::vector<WarningName> names;
  // Takes in all diagnostic kinds, including those reported as errors, so silencing such a name is
  // accepted although the error still shows.
  for (const DiagnosticKind& kind : diagnosticKinds) names.push_back({kind.name, kind.about});
  return names;
}

bool isWarningName(std::string_view name) {
  const std::vector<WarningName> names = warningNames();
  return std::any_of(names.begin(), names.end(),
                     [name](const WarningName& known) { return known.name == name; });
}

PlaygroundResult translateInPlayground(PlaygroundRequest& request) {
  // Cutting comes first because the fields below are filled from these same strings. The caller's
  // request stays changed.
  cutAtZero(request.code);
  for (std::string& global : request.globalCode) cutAtZero(global);

  TranslationRequest translation;
  translation.code = request.code;
  translation.globalCode = request.globalCode;
  translation.globalCodeNames = request.globalCodeNames;
  translation.codeName = request.codeName;
  translation.mode = request.mode;
  translation.transFirst = request.transFirst;
  // A pointer into the request, which therefore has to stay alive until translateCode returns.
  translation.includes = &request.library;
  translation.diagnose = request.diagnose;
  TranslationResult translated = translateCode(translation);

  PlaygroundResult result;
  result.text = std::move(translated.text);
  result.completed = translated.completed;
  result.leftUntranslated = translated.leftUntranslated;
  result.options = translated.options;
  for (const Diagnostic& diagnostic : translated.diagnostics) {
    if (std::optional<ShownDiagnostic> entry = shown(diagnostic, request.warnings)) {
      result.diagnostics.push_back(std::move(*entry));
    }
  }
  return result;
}

}  // namespace quorvane::playground
