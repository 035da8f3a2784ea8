// quorvane: the plug-in's translator as a command-line tool.
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/heap_setup.h"
#include "cli/help_text.h"
#include "cli/tool_files.h"
#include "version/version.h"

using namespace quorvane::cli;

int main(int argc, char** argv) {
  keepLargeTextsInOneHeap();
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  CommandLine line;
  try {
    line = parseCommandLine(arguments);
  } catch (const UsageError& error) {
    writeStandardError("quorvane: " + std::string(error.what()) + "\n");
    return toolFailed;
  }
  try {
    switch (line.command) {
      case Command::Help: writeOutput("-", helpText(line.helpTopic)); return noErrorReported;
      case Command::Version:
        writeOutput("-", std::string("quorvane ") + quorvane::versionText + "\n");
        return noErrorReported;
      case Command::Translate: return translateCommand(line);
      case Command::Check: return checkCommand(line);
    }
  } catch (const std::exception& error) {
    // Help not written, or no memory left: still one line and the tool's
    // own status.
    writeStandardError("quorvane: " + std::string(error.what()) + "\n");
  }
  return toolFailed;
}
