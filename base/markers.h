// The words the translator writes into a text and takes out again.
//
// Malformed code reaches the host inside an error marker that its compiler
// rejects. So that no later stage looks inside a marker, the code it carries
// is masked: "=" and ";" become placeholder words and parentheses become
// square brackets. The finishing passes of a translation turn every
// placeholder back and every square bracket into a parenthesis, so the host
// sees the carried code as written, framed by "BRACKETS(" ... "<-BRACKETS".
//
// Invariant: a masked text holds no "=", ";", "(" or ")", so neither
// statement splitting, nor assignments, nor group translation act on it.
#pragma once

#include <string>
#include <string_view>

namespace quorvane::markers {

// A block whose parentheses do not balance:
//   "BRACKETS[" <final count> "]->" <masked block> "<-BRACKETS"
inline constexpr std::string_view bracketsOpen = "BRACKETS[";
inline constexpr std::string_view countClose = "]->";
inline constexpr std::string_view bracketsClose = "<-BRACKETS";
// A group whose "(" is never closed: "BRACKETS[?]->" <masked rest> "<-BRACKETS".
inline constexpr std::string_view unclosedGroupOpen = "BRACKETS[?]->";
// A block nested beyond the bound: "NESTING[" <bound> "]->" <masked block> "<-NESTING".
inline constexpr std::string_view nestingOpen = "NESTING[";
inline constexpr std::string_view nestingClose = "<-NESTING";

// The placeholders of the masking.
inline constexpr std::string_view maskedEquals = "dummyequaldummy";
inline constexpr std::string_view maskedSemicolon = "dummysemicolondummy";

// Stands for a kept "/" while the comment scanner runs; every occurrence,
// also one the code held of its own, becomes "/" when the scan is over.
inline constexpr std::string_view keptSlash = "fgsfoihjoadas";

// The length `text` has once masked.
std::size_t maskedSize(std::string_view text);

// Appends `text` masked: "=" -> maskedEquals, ";" -> maskedSemicolon,
// "(" -> "[", ")" -> "]".
void appendMasked(std::string& out, std::string_view text);

// The finishing passes, in this order: every maskedEquals back to "=", every
// maskedSemicolon back to ";", every "[" to "(" and every "]" to ")".
void unmaskAll(std::string& text);

}  // namespace quorvane::markers
