// The tool's command line: a command, then its options and files in any
// order.
//   quorvane translate [options] [FILE]
//   quorvane check [options] [FILE...]
//   quorvane help [COMMAND]
//   quorvane --help | --version
#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cli/diagnostic_report.h"
#include "cli/translation_run.h"

namespace quorvane::cli {

enum class Command { Help, Version, Translate, Check };

struct CommandLine {
  Command command = Command::Help;
  // For Help: the command asked about, or empty for the whole tool.
  std::string helpTopic;
  // The files to translate or check, "-" for standard input.
  std::vector<std::string> inputs;
  // translate: where the translation goes, "-" for standard output.
  std::string output = "-";
  // translate: LF line ends instead of the host's CR LF.
  bool lfLineEnds = false;
  TranslationSettings translation;
  WarningPolicy warnings;
};

// A command line the tool does not understand; the message says why, in one
// line. Exit status 2.
class UsageError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The command line from the arguments after the program's name.
CommandLine parseCommandLine(std::span<const std::string_view> arguments);

}  // namespace quorvane::cli
