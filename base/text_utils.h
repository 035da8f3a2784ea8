// Byte-string operations shared by every stage of the translator.
//
// Texts are plain 8-bit bytes with no character set; line ends are CR LF.
// Every search is byte-exact and case-sensitive unless a caller folds case
// with toLowerAscii first. None of these operations fails on any input.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

// The position returned by a search that finds nothing.
inline constexpr std::size_t notFound = std::string::npos;

// Replaces every occurrence of `from` by `to`, scanning left to right.
// Occurrences never overlap and inserted text is never searched again, so
// the result is what a restart-after-each-insertion scan gives, built in one
// pass. An empty `from` leaves the text unchanged.
void replaceAll(std::string& text, std::string_view from, std::string_view to);

// Fills `list` with the pieces of `text` cut at `delimiter` (one byte, never
// empty). A negative limit cuts everywhere; a positive limit stops cutting
// once that many pieces exist and puts the rest, delimiters included, in the
// last piece; a limit of 0 leaves the list empty. Empty pieces are kept.
void split(std::vector<std::string>& list, std::string_view text, std::string_view delimiter,
           int limit);

// The bytes trim strips: space, CR and LF. A tab is content.
constexpr bool trimsAway(char byte) { return byte == ' ' || byte == '\r' || byte == '\n'; }

// Space, tab, CR and LF: what the statement checks read as a gap between
// words, where a tab counts as much as a space.
constexpr bool isWhitespace(char byte) { return trimsAway(byte) || byte == '\t'; }

// Strips space, CR and LF from both ends. Tabs are content.
void trim(std::string& text);
std::string_view trimmed(std::string_view text);

// Folds A-Z to a-z and nothing else; the length never changes.
void toLowerAscii(std::string& text);
std::string lowerAscii(std::string_view text);

// The bytes of identifiers in code: ASCII letters, digits, "_" and ".".
// Every other byte, 0x80 and up included, is none.
constexpr bool isIdentifierByte(char byte) {
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
         (byte >= '0' && byte <= '9') || byte == '_' || byte == '.';
}

// In an #include name "\" and "/" both separate directories.
constexpr bool isPathSeparator(char byte) { return byte == '\\' || byte == '/'; }

// A name component as Windows opens it: without its trailing dots and
// spaces ("util.txt. " opens "util.txt").
constexpr std::string_view withoutTrailingDotsAndSpaces(std::string_view component) {
  while (!component.empty() && (component.back() == '.' || component.back() == ' ')) {
    component.remove_suffix(1);
  }
  return component;
}

}  // namespace quorvane
