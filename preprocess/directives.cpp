/*
 * Decides what a "#" line does and what text takes its place. The line is split once and its first
 * part, compared exactly, picks the branch: a define goes to the rules, an include comes back as
 * text for the scanner to read next, so directives inside that file are carried out in turn.
 * Checks run after the action and only report.
 */
#include "preprocess/directives.h"

#include <vector>

#include "base/text_utils.h"
#include "preprocess/directive_checks.h"
#include "preprocess/included_file.h"

namespace quorvane {

namespace {

// "include" and the one space after it.
constexpr std::size_t includeNameStart = 8;
constexpr std::string_view before = ";\r\n";
// Line ends inside the file have become LF, and only CR LF ends a line for the scanner. Without
// this one, a comment or directive in the file could swallow code after the #include.
constexpr std::string_view after = "\r\n;";

}  // namespace

std::string handleDirective(std::string_view directive, Preprocessing& preprocessing) {
  OriginMap unused;
  return handleDirective(directive, preprocessing, unused);
}

std::string handleDirective(std::string_view directive, Preprocessing& preprocessing,
                            OriginMap& replacementOrigins) {
  DiagnosticContext* const diagnostics = preprocessing.diagnostics;
  std::vector<std::string> parts;
  split(parts, directive, " ", 3);

  if (parts[0] == "define") {
    // "#define K" has no text part and makes no rule; "#define K " makes a
    // rule that deletes K.
    if (parts.size() == 3) {
      const bool functionLike = parts[1].find('(') != notFound;
      preprocessing.rules.add(parts[1], parts[2],
                              functionLike ? RuleKind::CStyle : RuleKind::IgnoreCase,
                              preprocessing.linePlace, true);
      if (diagnostics != nullptr && functionLike) {
        checkMacroHead(parts[1], preprocessing);
      }
    }
    if (diagnostics != nullptr) checkDefine(parts, preprocessing);
    return std::string();
  }

  // The name is taken from the whole directive because parts[1] stops at the next space, which
  // would cut "my file.txt" to "my".
  if (parts[0] == "include" && parts.size() >= 2) {
    // The name is everything after the space, untrimmed.
    const std::string_view name = directive.substr(includeNameStart);
    IncludedFile file = readIncludedFile(name, preprocessing);
    if (diagnostics != nullptr) checkInclude(name, file, preprocessing);
    if (file.outcome != IncludedFile::Outcome::Read) return std::string();
    std::string replacement;
    replacement.reserve(file.text.size() + 6);
    replacement.append(before).append(file.text).append(after);
    if (diagnostics != nullptr) {
      // The length is saved before the text is moved into the sink. The three pieces must add up
      // to the replacement's size: 3 + length + 3.
      const std::size_t length = file.text.size();
      const int number = diagnostics->sink.addFile(file.location, std::move(file.text));
      replacementOrigins.appendMade(before.size(), preprocessing.linePlace);
      replacementOrigins.appendCopied(length, Place{number, 0});
      replacementOrigins.appendMade(after.size(), preprocessing.linePlace);
    }
    return replacement;
  }
  if (diagnostics != nullptr) checkUnknownDirective(directive, parts, preprocessing);
  return std::string();
}

}  // namespace quorvane
