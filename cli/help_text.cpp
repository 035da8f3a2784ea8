/*
 * Builds the help as one string from fixed blocks and the table of diagnostic kinds. Without a
 * command, helpText gives the version line and the short usage; with one, it joins the command's
 * usage, the shared options, the diagnostic entries and the closing notes. Each block continues
 * the one before it, so their order and their last lines matter.
 */
#include "cli/help_text.h"

#include "base/diagnostic.h"
#include "version/version.h"

namespace quorvane::cli {

namespace {

constexpr std::string_view toolHelp =
    "Translates code in the extended syntax into the host's expression language.\n"
    "\n"
    "Usage:\n"
    "  quorvane translate [options] [FILE]   print the text the host compiles for FILE\n"
    "  quorvane check [options] [FILE...]    report only the diagnostics of each FILE\n"
    "  quorvane help [translate|check]       this help, or a command's options, modes\n"
    "                                        and comment codes\n"
    "  quorvane --version                    the version\n"
    "\n"
    "FILE \"-\", or no FILE, reads standard input.\n";

// Ends inside the option list, without a blank line, because sharedOptions carries the list on.
constexpr std::string_view translateUsage =
    "Usage: quorvane translate [options] [FILE]\n"
    "\n"
    "Prints the text the host compiles for FILE (standard input when FILE is absent\n"
    "or \"-\"): the translation on standard output, its diagnostics on standard error.\n"
    "It translates as the plug-in does with one effect instance in the preset.\n"
    "\n"
    "Options:\n"
    "  -o, --output OUT   write the translation to the file OUT (\"-\": standard output)\n"
    "  --lf               write LF line ends, for a terminal or diff (default: the\n"
    "                     host's CR LF)\n";

// Ends at the bare heading: check has no options of its own, so the first one listed is --global
// from sharedOptions.
constexpr std::string_view checkUsage =
    "Usage: quorvane check [options] [FILE...]\n"
    "\n"
    "Translates each FILE (standard input when there is none, or for \"-\") as\n"
    "translate does and prints only the diagnostics, on standard error: for an\n"
    "editor's problem matcher or a pre-commit hook.\n"
    "\n"
    "Options:\n";

// The last line is the heading for the diagnostic names, so their entries must be appended
// straight after this block. The text is fixed: a changed option, mode or comment code has to be
// changed here by hand too.
constexpr std::string_view sharedOptions =
    "  --global GLOBAL    the global code of one effect instance, from the file\n"
    "                     GLOBAL; repeat for more instances, taken in the order given\n"
    "  --mode MODE        the mode the translation starts in (default exec); a\n"
    "                     //$nimbrell_mode= comment code in the code overrides it\n"
    "  --transfirst       translate the outermost level as one expression too\n"
    "  --library-dir DIR  the directory #include reads from (default: the directory\n"
    "                     of FILE; the current one for standard input)\n"
    "  --raw              keep the input's line ends (default: LF becomes CR LF, as\n"
    "                     the host's edit boxes deliver text)\n"
    "  -w                 silence all warnings (errors are never silenced)\n"
    "  -Wno-NAME, -WNAME  silence the warning NAME, or show it again (the names are\n"
    "                     listed below)\n"
    "  -Werror            make every warning an error; -Wno-error undoes it\n"
    "  -Werror=NAME       make the warning NAME an error (and show it);\n"
    "                     -Wno-error=NAME keeps it a warning, even with -Werror\n"
    "  -Wall              accepted: every warning is on already\n"
    "  -h, --help         this help\n"
    "  --version          the version\n"
    "\n"
    "Modes (MODE):\n"
    "  exec     the statements of a group become nested exec2(/exec3( calls\n"
    "  plus     the statements of a group are joined with \"+\"\n"
    "  assign   each translated statement is ended by \";\"\n"
    "  linear   statements as written, untranslated, each ended by \";\"\n"
    "\n"
    "Comment codes (line comments; keys in any case, values exactly as shown):\n"
    "  //$nimbrell_mode=linear|assign|exec|plus\n"
    "  //$nimbrell_transfirst=1|on|yes|0|no|off\n"
    "  //$nimbrell_filtercomments=1|on|yes|0|no|off       accepted, no effect\n"
    "  //$nimbrell_replacement=SOURCE->REPLACEMENT        SOURCE in any case\n"
    "  //$nimbrell_replacement_casesens=SOURCE ->REPLACEMENT\n"
    "                                                     SOURCE exactly as written\n"
    "  //$nimbrell_replacement_cstyle=HEAD ->BODY         a function-like macro,\n"
    "                                                     HEAD as NAME(PARAMS)\n"
    "  //$nimbrell_replacement_pattern=...                stored, no effect\n"
    "  //$doautoclipboard                                 accepted, no effect\n"
    "  In _casesens, _cstyle and _pattern the byte just before \"->\" is dropped.\n"
    "  //$notrans at the very start of a text leaves the text untranslated.\n"
    "\n"
    "Diagnostics (NAME):\n";

// The leading blank line parts this from the last diagnostic entry. The statuses repeat the values
// of ExitStatus and must change with them.
constexpr std::string_view exitStatus =
    "\n"
    "At most 100 diagnostics of a name and 1000 in all are shown; a note then says\n"
    "how many more of a name there were.\n"
    "\n"
    "Exit status: 0; 1 when an error was reported (translate still writes the\n"
    "translation); 2 when the tool itself failed: a bad command line, a file it\n"
    "cannot read or write, or -o naming the file it reads.\n";

constexpr std::size_t lineWidth = 79;
constexpr std::size_t nameColumn = 27;

// "  NAME   about", the about wrapped at word ends to the line width.
void appendNameAndAbout(std::string& help, std::string_view name, std::string_view about) {
  std::string line = "  " + std::string(name);
  // A name of up to 24 characters is padded to column 27 (2 + 24 + 1). A longer one gets a single
  // space: after a name of 30 the about starts at 33, and the lines below it go back to 27.
  line.resize(std::max(line.size() + 1, nameColumn), ' ');
  while (!about.empty()) {
    std::size_t cut = about.size();
    if (line.size() + cut > lineWidth) {
      // rfind accepts a space at the limit itself: with 27 columns used, a cut at index 52 makes a
      // line of exactly 79. The subtraction is unsigned, so line must not be longer than
      // lineWidth.
      cut = about.rfind(' ', lineWidth - line.size());
      // A word too long for the room is not split: the line runs on to the next space, or to the
      // end of the about.
      if (cut == std::string_view::npos || cut == 0) cut = about.find(' ');
      if (cut == std::string_view::npos) cut = about.size();
    }
    help.append(line).append(about.substr(0, cut)).append("\n");
    // The + 1 drops the space at the cut. On the last piece cut is already the whole size, and min
    // keeps remove_prefix within it.
    about.remove_prefix(std::min(about.size(), cut + 1));
    line.assign(nameColumn, ' ');
  }
}

}  // namespace

std::string helpText(std::string_view command) {
  if (command.empty()) return std::string("quorvane ") + versionText + "\n" + std::string(toolHelp);
  // Any command other than check gets translate's help; no name is rejected here.
  std::string help(command == "check" ? checkUsage : translateUsage);
  help.append(sharedOptions);
  // This is the table diagnosticNameList reads too, so a kind added to it is listed without a
  // change here.
  for (const DiagnosticKind& kind : diagnosticKinds)
    appendNameAndAbout(help, kind.name, kind.about);
  help.append(exitStatus);
  return help;
}

}  // namespace quorvane::cli
