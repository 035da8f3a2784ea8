// The commands of the tool, each run to its exit status.
#pragma once

#include "cli/command_line.h"

namespace quorvane::cli {

enum ExitStatus {
  noErrorReported = 0,
  errorReported = 1,  // in the code: the translation is still written
  toolFailed = 2,     // a bad command line, a file that cannot be read or written
};

// The translation of the one input, written once; its diagnostics after it.
ExitStatus translateCommand(const CommandLine& line);

// The diagnostics of each input, in the order given; a file that cannot be
// read is reported, and the others are checked still.
ExitStatus checkCommand(const CommandLine& line);

}  // namespace quorvane::cli
