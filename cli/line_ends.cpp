#include "cli/line_ends.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace quorvane::cli {

namespace {

constexpr std::string_view crLf = "\r\n";

// Every LF not preceded by CR. A loop over every byte that compilers turn
// into vector code, counting in blocks small enough for a narrow counter:
// a library search for each LF costs a call per line.
std::size_t countBareLfs(std::string_view text) {
  if (text.empty()) return 0;
  const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t count = bytes[0] == '\n' ? 1 : 0;
  constexpr std::size_t block = 4096;
  for (std::size_t at = 1; at < text.size();) {
    const std::size_t blockEnd = std::min(text.size(), at + block);
    unsigned int inBlock = 0;
    for (; at < blockEnd; ++at) inBlock += (bytes[at] == '\n') & (bytes[at - 1] != '\r');
    count += inBlock;
  }
  return count;
}

// The text grows by a byte per bare LF, past the room the file was read
// into, so it is written once into memory of the final size, a line at a
// time.
void bareLfToCrLf(std::string& text) {
  const std::size_t bareLfs = countBareLfs(text);
  if (bareLfs == 0) return;
  std::string hostText;
  hostText.reserve(text.size() + bareLfs);
  const std::string_view from(text);
  std::size_t copied = 0;
  for (std::size_t at = from.find('\n'); at != std::string_view::npos;
       at = from.find('\n', at + 1)) {
    if (at > 0 && from[at - 1] == '\r') continue;
    hostText.append(from.substr(copied, at - copied)).append(crLf);
    copied = at + 1;
  }
  hostText.append(from.substr(copied));
  text.swap(hostText);
}

}  // namespace

void toHostText(std::string& bytes, bool raw) {
  if (!raw) bareLfToCrLf(bytes);
}

void toLfLineEnds(std::string& text) {
  std::size_t to = text.find(crLf);
  if (to == std::string::npos) return;
  // Each run from an LF up to the next CR LF moves left over the CRs dropped.
  std::size_t from = to;
  while (from < text.size()) {
    ++from;  // past the CR
    const std::size_t next = text.find(crLf, from);
    const std::size_t end = next == std::string::npos ? text.size() : next;
    std::copy(text.begin() + from, text.begin() + end, text.begin() + to);
    to += end - from;
    from = end;
  }
  text.resize(to);
}

}  // namespace quorvane::cli
