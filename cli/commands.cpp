/*
 * Runs the translate and check commands and turns a parsed command line into an exit status. Both
 * build a TranslationRun from the line's settings, call translate on it and gather diagnostics and
 * failures as text for standard error. A ToolFailure ends here, as a line of that text and
 * toolFailed; other exceptions pass on to the caller.
 */
#include "cli/commands.h"

#include <algorithm>

#include "cli/line_ends.h"
#include "cli/tool_files.h"

namespace quorvane::cli {

namespace {

void appendFailure(std::string& report, const ToolFailure& failure) {
  report.append("quorvane: ").append(failure.what()).append("\n");
}

}  // namespace

ExitStatus translateCommand(const CommandLine& line) {
  std::string report;
  ExitStatus status = noErrorReported;
  try {
    // Before anything is read: the output would empty the file it reads.
    std::vector<std::string> read = line.translation.globalFiles;
    read.push_back(line.inputs.front());
    if (writesOverAnInput(line.output, read)) {
      throw ToolFailure("will not write the translation over its own input '" + line.output +
                        "'; name another file with -o");
    }
    const TranslationRun run(line.translation);
    TranslationResult result = run.translate(line.inputs.front());
    // The report is still unwritten: if writeOutput below throws, its failure line follows these
    // diagnostics and the status rises to toolFailed.
    if (appendDiagnostics(report, result.diagnostics, line.warnings)) status = errorReported;
    if (line.lfLineEnds) toLfLineEnds(result.text);
    writeOutput(line.output, result.text);
  } catch (const ToolFailure& failure) {
    appendFailure(report, failure);
    status = toolFailed;
  }
  writeStandardError(report);
  return status;
}

ExitStatus checkCommand(const CommandLine& line) {
  ExitStatus status = noErrorReported;
  try {
    // A failure while the run is built, such as an unreadable global file, goes to the outer
    // catch, and no input is checked.
    const TranslationRun run(line.translation);
    for (const std::string& input : line.inputs) {
      std::string report;
      try {
        const TranslationResult result = run.translate(input);
        if (appendDiagnostics(report, result.diagnostics, line.warnings)) {
          // std::max keeps an earlier toolFailed: an unreadable first file and an error in the
          // second give max(2, 1) = 2.
          status = std::max(status, errorReported);
        }
      } catch (const ToolFailure& failure) {
        appendFailure(report, failure);
        status = toolFailed;
      }
      writeStandardError(report);
    }
  } catch (const ToolFailure& failure) {
    std::string report;
    appendFailure(report, failure);
    writeStandardError(report);
    status = toolFailed;
  }
  return status;
}

}  // namespace quorvane::cli
