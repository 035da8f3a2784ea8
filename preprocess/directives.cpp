#include "preprocess/directives.h"

#include <vector>

#include "base/text_utils.h"
#include "preprocess/included_file.h"

namespace quorvane {

namespace {

// "include" and the one space after it.
constexpr std::size_t includeNameStart = 8;

}  // namespace

std::string handleDirective(std::string_view directive, Preprocessing& preprocessing) {
  std::vector<std::string> parts;
  split(parts, directive, " ", 3);

  if (parts[0] == "define") {
    // "#define K" has no text part and makes no rule; "#define K " makes a
    // rule that deletes K.
    if (parts.size() == 3) {
      const bool functionLike = parts[1].find('(') != notFound;
      preprocessing.rules.add(parts[1], parts[2],
                              functionLike ? RuleKind::CStyle : RuleKind::IgnoreCase);
    }
    return std::string();
  }

  if (parts[0] == "include" && parts.size() >= 2) {
    // The name is everything after the space, untrimmed.
    const auto contents = readIncludedFile(directive.substr(includeNameStart), preprocessing);
    if (!contents) return std::string();
    std::string replacement;
    replacement.reserve(contents->size() + 6);
    replacement.append(";\r\n").append(*contents).append("\r\n;");
    return replacement;
  }
  return std::string();
}

}  // namespace quorvane
