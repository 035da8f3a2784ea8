/*
 * Words the reports for "#" lines that do something other than they seem to. The checks change
 * neither rules nor text: each looks at parts or an outcome the directive handler already has, and
 * sends what it finds to the diagnostics sink at the place of the line. They use
 * preprocessing.diagnostics without testing it, so it must not be null. The helpers above them
 * supply the reason for a refusal and the hint; an empty hint means there is no advice to give.
 */
#include "preprocess/directive_checks.h"

#include "base/diagnostic_text.h"
#include "base/text_utils.h"
#include "preprocess/near_miss.h"

namespace quorvane {

namespace {

// A name or head as the line has it; long ones cut.
std::string quoted(std::string_view text) { return quotedCode(text, 80); }

// Why isSafeIncludeName refused the name.
std::string whyRefused(std::string_view name) {
  // Call this only for a name isSafeIncludeName refused. It tests the same grounds except the
  // device names, so a name that passes them all here must have failed on a device.
  if (name.find('\0') != notFound) return "it holds a zero byte";
  if (!name.empty() && isPathSeparator(name.front())) return "it is an absolute path";
  if (name.find(':') != notFound) return "it names a drive or a file stream";
  std::size_t start = 0;
  // Runs to i == size so that the last component, which no separator follows, is tested too. In
  // "sub\..\x" the separators at 3 and 6 give "sub" and then "..", which ends the search.
  for (std::size_t i = 0; i <= name.size(); ++i) {
    if (i < name.size() && !isPathSeparator(name[i])) continue;
    if (name.substr(start, i - start) == "..") return "it leads out of the library directory";
    start = i + 1;
  }
  return "Windows opens it as a device, not a file";
}

std::string_view statusText(IncludeLookup::Status status) {
  switch (status) {
    case IncludeLookup::Status::NotAFile: return "it is not a regular file";
    case IncludeLookup::Status::TooLarge: return "it is larger than the bound on included files";
    case IncludeLookup::Status::Refused: return "a link leads it out of the library directory";
    case IncludeLookup::Status::Unreadable: return "it cannot be read";
    // Missing does not need a text here: checkInclude reports it by itself before it asks for one.
    default: return "";
  }
}

// The hint for a name that is not found, when it looks like a mistake.
std::string nameHint(std::string_view name) {
  if (!name.empty() && (name.front() == '"' || name.front() == '<')) {
    // A lone quote has size 1, where size - 2 would wrap around to a huge length; it gives an
    // empty name instead.
    return "write the name without quotes or angle brackets: #include " +
           std::string(trimmed(name.substr(1, name.size() > 1 ? name.size() - 2 : 0)));
  }
  if (name != trimmed(name) || name.find("//") != notFound || name.find('\t') != notFound) {
    return "the name is the whole rest of the line, spaces and comments included";
  }
  return {};
}

}  // namespace

void checkMacroHead(std::string_view head, Preprocessing& preprocessing) {
  long depth = 0;
  // "#define F(a, b) x" is cut at its second space, so the head is "F(a," and depth ends at 1. A
  // head such as "F(a)b" balances but does not end in ")", and is reported as well.
  for (char byte : head) depth += byte == '(' ? 1 : byte == ')' ? -1 : 0;
  // back() needs a head that is not empty; the handler passes only names that hold a "(".
  if (depth == 0 && head.back() == ')') return;
  preprocessing.diagnostics->sink.report(
      DiagnosticId::MacroParameters, preprocessing.linePlace,
      "the parameter list of the macro " + quoted(head) + " does not close");
}

void checkDefine(const std::vector<std::string>& parts, Preprocessing& preprocessing) {
  DiagnosticSink& sink = preprocessing.diagnostics->sink;
  const Place at = preprocessing.linePlace;
  // "#define  K x" splits into "define", "" and "K x": the second space ends an empty name.
  if (parts.size() == 3 && parts[1].empty()) {
    sink.report(DiagnosticId::DefineSpacing, at,
                "two spaces after #define make its name empty: it defines nothing");
    return;
  }
  // Only spaces split the line. "#define K<tab>x" has two parts and makes no rule, while "#define
  // K<tab>x y" makes one whose name is K, the tab and x.
  if (parts.size() >= 2 && parts[1].find('\t') != notFound) {
    sink.report(DiagnosticId::DefineSpacing, at,
                "a tab does not part a #define's name from its text: " +
                    std::string(parts.size() == 2 ? "it defines nothing"
                                                  : "the name is " + quoted(parts[1])));
    return;
  }
  if (parts.size() < 3) return;
  // Only the line's own text: in an included file the rest of the file
  // runs on after an LF, which include-line-end reports.
  const std::string_view text = std::string_view(parts[2]).substr(0, parts[2].find('\n'));
  // notFound is larger than every real position, so the minimum is the earlier of the two comment
  // openings, and notFound only when the text has neither.
  const std::size_t comment = std::min(text.find("//"), text.find("/*"));
  if (comment == notFound) return;
  // "#define ", the name and a space stand before the text.
  const Place commentAt{at.file, at.offset + 8 + parts[1].size() + 1 + comment};
  // For "#define K 5 // five" the comment is at 2 in the text, so its place is 8 + 1 + 1 + 2 = 12
  // bytes after the "#".
  sink.report(DiagnosticId::DefineComment, commentAt,
              "this comment is part of the #define's text: " + clippedCode(parts[1]) +
                  " stands for " + quotedCode(text));
}

void checkInclude(std::string_view name, const IncludedFile& file, Preprocessing& preprocessing) {
  DiagnosticSink& sink = preprocessing.diagnostics->sink;
  const Place at = preprocessing.linePlace;
  // The outcome is looked at before the status: a refused name or a spent limit ends before any
  // lookup and leaves the status at its initial Missing, which would read as a file not found.
  switch (file.outcome) {
    case IncludedFile::Outcome::Read: return;
    case IncludedFile::Outcome::NameRefused:
      sink.report(
          DiagnosticId::IncludeRefused, at,
          "#include " + quoted(name) + " is refused: " + whyRefused(name) + "; the line vanishes",
          "name a file inside the library directory");
      return;
    case IncludedFile::Outcome::LimitReached:
      sink.report(DiagnosticId::IncludeLimit, at,
                  "#include " + quoted(name) + " is past the bound of " +
                      std::to_string(preprocessing.budget.bounds().includeFiles) +
                      " files one translation reads; the line vanishes");
      return;
    case IncludedFile::Outcome::NotRead: break;
  }
  if (file.status == IncludeLookup::Status::Missing) {
    sink.report(DiagnosticId::IncludeNotFound, at,
                "no file " + quoted(name) + " to include (looked for " + file.location +
                    "); the line vanishes",
                nameHint(name));
    return;
  }
  sink.report(DiagnosticId::IncludeRefused, at,
              "#include " + quoted(name) + " is not read: " + std::string(statusText(file.status)) +
                  "; the line vanishes");
}

void checkUnknownDirective(std::string_view directive, const std::vector<std::string>& parts,
                           Preprocessing& preprocessing) {
  // Reached only when no space follows the word; "#include " with a space has an empty second part
  // and is handled as an include.
  if (parts[0] == "include") {
    preprocessing.diagnostics->sink.report(DiagnosticId::IncludeNotFound, preprocessing.linePlace,
                                           "#include names no file; the line vanishes");
    return;
  }
  std::string hint;
  // "# define K x" starts with a space, so its first part is empty and the word itself is the
  // second.
  if (parts[0].empty() && parts.size() > 1 && (parts[1] == "define" || parts[1] == "include")) {
    hint = "write #" + parts[1] + " with no space after the \"#\"";
  } else if (const auto near = nearMiss(parts[0], {"define", "include"})) {
    hint = "did you mean #" + std::string(*near) + "?";
  }
  // In an included file a directive can run on over many LF lines, so it is cut before the "#" is
  // put in front and the text copied.
  const std::string_view shown = directive.substr(0, std::min<std::size_t>(directive.size(), 40));
  preprocessing.diagnostics->sink.report(
      DiagnosticId::UnknownDirective, preprocessing.linePlace,
      "unknown directive " + quoted(std::string("#").append(shown)) + "; the line vanishes",
      hint.empty() ? "only #define and #include are directives" : hint);
}

}  // namespace quorvane
