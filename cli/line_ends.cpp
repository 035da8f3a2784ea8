#include "cli/line_ends.h"

#include <algorithm>
#include <string_view>

namespace quorvane::cli {

namespace {

constexpr std::string_view crLf = "\r\n";

bool isBareLf(const std::string& text, std::size_t at) {
  return text[at] == '\n' && (at == 0 || text[at - 1] != '\r');
}

// Grows the text by one byte per bare LF and fills it from the back, so each
// byte moves once and no second buffer is needed.
void bareLfToCrLf(std::string& text) {
  std::size_t bareLfs = 0;
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
    if (isBareLf(text, at)) ++bareLfs;
  }
  if (bareLfs == 0) return;
  std::size_t from = text.size();
  text.resize(text.size() + bareLfs);
  std::size_t to = text.size();
  while (bareLfs > 0) {
    --from;
    const bool bare = isBareLf(text, from);  // reads only bytes not yet moved
    text[--to] = text[from];
    if (bare) {
      text[--to] = '\r';
      --bareLfs;
    }
  }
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
