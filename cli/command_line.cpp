/*
 * Turns the argument list into a CommandLine, or throws UsageError at the first thing it cannot
 * accept. parseCommandLine settles the first word, answers help and version itself, and hands the
 * rest of translate or check to parseCommandArguments. That walks the arguments from left to right
 * and looks each option up in a table, whose entries write straight into the CommandLine. Warning
 * options take a path of their own, since their names are built from parts.
 */
#include "cli/command_line.h"

#include <algorithm>
#include <optional>

namespace quorvane::cli {

namespace {

struct CommandName {
  std::string_view name;
  Command command;
};

// Version has no word here, as it is reached only through --version. The error texts in
// parseCommandLine spell these words out, so a new command has to be added there too.
constexpr CommandName commandNames[] = {
    {"translate", Command::Translate},
    {"check", Command::Check},
    {"help", Command::Help},
};

std::string seeHelp(std::string_view command) {
  return " (see 'quorvane help " + std::string(command) + "')";
}

std::string modeNameList() {
  std::string list;
  for (const ModeName& entry : modeNames) list.append(list.empty() ? "" : ", ").append(entry.name);
  return list;
}

// An option of translate and check. `forCheck` is false for the options
// that shape the written translation, which check does not write.
struct OptionRule {
  std::string_view name;
  // When true, a missing value is an error; when false, "--name=value" is one.
  bool takesValue;
  bool forCheck;
  // Gets an empty value when the option takes none.
  void (*apply)(CommandLine& line, std::string_view value);
};

const OptionRule options[] = {
    {"-o", true, false, [](CommandLine& line, std::string_view file) { line.output = file; }},
    {"--output", true, false, [](CommandLine& line, std::string_view file) { line.output = file; }},
    {"--lf", false, false, [](CommandLine& line, std::string_view) { line.lfLineEnds = true; }},
    {"--global", true, true,
     [](CommandLine& line, std::string_view file) {
       // Repeats add up in the order given, whereas a repeated -o, --mode or --library-dir
       // replaces the earlier value.
       line.translation.globalFiles.emplace_back(file);
     }},
    {"--mode", true, true,
     [](CommandLine& line, std::string_view name) {
       const std::optional<TranslationMode> mode = modeNamed(name);
       if (!mode) {
         throw UsageError("unknown mode '" + std::string(name) + "'; the modes are " +
                          modeNameList());
       }
       line.translation.mode = *mode;
     }},
    {"--transfirst", false, true,
     [](CommandLine& line, std::string_view) { line.translation.transFirst = true; }},
    {"--library-dir", true, true,
     [](CommandLine& line, std::string_view directory) {
       line.translation.libraryDir = directory;
     }},
    {"--raw", false, true,
     [](CommandLine& line, std::string_view) { line.translation.raw = true; }},
    {"-w", false, true,
     [](CommandLine& line, std::string_view) { line.warnings.silenceAll = true; }},
};

// `argument` is the whole option as typed, quoted beside the bare name: -Wno-error=foo reports
// 'foo' in '-Wno-error=foo'.
DiagnosticId kindNamed(std::string_view name, std::string_view argument) {
  const std::optional<DiagnosticId> id = diagnosticNamed(name);
  if (!id) {
    throw UsageError("unknown warning '" + std::string(name) + "' in '" + std::string(argument) +
                     "'; the names are " + diagnosticNameList());
  }
  return *id;
}

// One of the -W options, as GCC has them: -Wall (every warning is on
// already), -Werror and -Wno-error, -Werror=NAME and -Wno-error=NAME, -WNAME
// and -Wno-NAME. -Werror=NAME also shows NAME, as in GCC.
void applyWarningOption(WarningPolicy& policy, std::string_view argument) {
  // Drops "-W", then "no-" if present, so each pair of opposite options shares one branch:
  // -Wno-error=NAME becomes "error=NAME" with negated set. Settings are overwritten as they come,
  // so of -Werror and -Wno-error the later one holds.
  std::string_view option = argument.substr(2);
  if (option == "all") return;
  const bool negated = option.starts_with("no-");
  if (negated) option.remove_prefix(3);
  if (option == "error") {
    policy.warningsAreErrors = !negated;
  } else if (option.starts_with("error=")) {
    const DiagnosticId id = kindNamed(option.substr(6), argument);
    policy.asErrors[id] = !negated;
    // The negated form leaves `shown` alone: -Wno-error=NAME neither hides nor reveals the
    // warning.
    if (!negated) policy.shown[id] = true;
  } else {
    policy.shown[kindNamed(option, argument)] = !negated;
  }
}

// Reads the options and files of translate or check from `arguments`.
void parseCommandArguments(CommandLine& line, std::string_view command,
                           std::span<const std::string_view> arguments) {
  bool filesOnly = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    // A lone "-" counts as a file, and so does everything after "--", even a word such as "--lf".
    if (filesOnly || argument == "-" || !argument.starts_with("-")) {
      line.inputs.emplace_back(argument);
      continue;
    }
    if (argument == "--") {
      filesOnly = true;
    } else if (argument == "-h" || argument == "--help") {
      // Returns at once: later arguments go unread and the checks after the loop are skipped,
      // though a bad argument before this one has already thrown.
      line.command = Command::Help;
      line.helpTopic = command;
      return;
    } else if (argument == "--version") {
      line.command = Command::Version;
      return;
    } else if (argument.starts_with("-W")) {
      // Tested before the table lookup, which matches whole names only. The lower-case -w is an
      // ordinary table entry.
      applyWarningOption(line.warnings, argument);
    } else {
      // "--name value" or "--name=value".
      const std::size_t equals = argument.starts_with("--") ? argument.find('=') : argument.npos;
      // Without an equals sign the position is npos and the name is the whole argument. Only "--"
      // options are split, at the first sign: "--output=a=b" gives "--output" and "a=b", while
      // "-o=a" is looked up whole and is unknown.
      const std::string_view name = argument.substr(0, equals);
      const auto option =
          std::find_if(std::begin(options), std::end(options),
                       [name](const OptionRule& rule) { return rule.name == name; });
      if (option == std::end(options)) {
        throw UsageError("unknown option '" + std::string(argument) + "'" + seeHelp(command));
      }
      // Relies on the caller having set line.command before the arguments are read.
      if (!option->forCheck && line.command == Command::Check) {
        throw UsageError("check writes no translation, so '" + std::string(name) +
                         "' does not apply" + seeHelp(command));
      }
      std::string_view value;
      // "--output=" passes with an empty value; only a value that is absent altogether is refused
      // below.
      if (equals != argument.npos) {
        if (!option->takesValue) {
          throw UsageError("option '" + std::string(name) + "' takes no value");
        }
        value = argument.substr(equals + 1);
      } else if (option->takesValue) {
        if (i + 1 == arguments.size()) {
          throw UsageError("option '" + std::string(name) + "' needs a value" + seeHelp(command));
        }
        // Takes the next argument as it stands, even if it begins with a dash: "-o --lf" names the
        // output "--lf". Advancing i keeps the loop from reading it again.
        value = arguments[++i];
      }
      option->apply(line, value);
    }
  }
  // Counted after the loop, since files and options may be mixed in any order.
  if (line.command == Command::Translate && line.inputs.size() > 1) {
    throw UsageError("translate takes one FILE, not '" + line.inputs[0] + "' and '" +
                     line.inputs[1] + "'; check takes several");
  }
  // No file at all means the same as a single "-".
  if (line.inputs.empty()) line.inputs.emplace_back("-");
}

}  // namespace

CommandLine parseCommandLine(std::span<const std::string_view> arguments) {
  CommandLine line;
  if (arguments.empty()) {
    throw UsageError("a command is needed: translate, check or help (see 'quorvane help')");
  }
  const std::string_view first = arguments.front();
  // Returns the CommandLine with its defaults, so this case rests on the default command; whatever
  // follows is not looked at.
  if (first == "-h" || first == "--help") return line;
  if (first == "--version") {
    line.command = Command::Version;
    return line;
  }
  // Options belong after the command, so "--lf translate" ends here.
  if (first.starts_with("-")) {
    throw UsageError("unknown option '" + std::string(first) + "' (see 'quorvane help')");
  }
  const auto known =
      std::find_if(std::begin(commandNames), std::end(commandNames),
                   [first](const CommandName& command) { return command.name == first; });
  if (known == std::end(commandNames)) {
    throw UsageError("unknown command '" + std::string(first) +
                     "'; the commands are translate, check and help");
  }
  // Set before parseCommandArguments runs, which tells check from translate by it.
  line.command = known->command;
  const std::span<const std::string_view> rest = arguments.subspan(1);

  if (line.command == Command::Help) {
    if (rest.size() > 1) throw UsageError("help takes one command at most");
    if (!rest.empty()) {
      // "help --help" is accepted and leaves the topic unset, like plain help, while "help help"
      // is refused.
      const bool aboutACommand = rest[0] == "translate" || rest[0] == "check";
      if (!aboutACommand && rest[0] != "--help" && rest[0] != "-h") {
        throw UsageError("no help on '" + std::string(rest[0]) +
                         "'; there is help on translate and check");
      }
      if (aboutACommand) line.helpTopic = rest[0];
    }
    return line;
  }
  // `first` goes along as the command's name, for the error texts and for the help topic.
  parseCommandArguments(line, first, rest);
  return line;
}

}  // namespace quorvane::cli
