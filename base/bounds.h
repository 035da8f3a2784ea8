// The bounds of one translation. Presets are downloaded files, so their code
// is untrusted input: every way in which a short text can ask for deep
// recursion, many files, a huge result or a long time has a bound here, and
// a translation that reaches one still ends with a text the host's compiler
// rejects.
#pragma once

#include <cstddef>
#include <stdexcept>

namespace quorvane {

struct TranslationBounds {
  // Parenthesis levels and chained assignments, counted together. A block
  // met deeper becomes a NESTING marker, so any input, however deep,
  // translates on a small stack.
  int nesting = 256;
  // Files one translation may include. A file that includes itself,
  // directly or through others, would otherwise grow the text without end.
  int includeFiles = 64;
  // The largest file #include reads; a larger one counts as unreadable.
  std::size_t includeFileBytes = std::size_t{1} << 20;
  // Rules one translation may add (#define lines and replacement comment
  // codes). Preset-like code adds tens; a file that includes itself could
  // add millions.
  std::size_t rules = std::size_t{1} << 16;
  // The largest text any stage may build: the working text, every rewrite
  // of it, the translator's output, a marker, and the statements the
  // translator keeps in view (counted by their size in memory). Rules can
  // multiply the text (a macro applied in turn can double it once per
  // rule), so a few dozen lines could otherwise ask for more memory than
  // any machine has.
  std::size_t textSize = std::size_t{64} << 20;
  // The bytes all stages together may read: a rewrite rule reads the whole
  // text once, the statement translator each block once per level it is
  // nested in. Bounds the time a translation takes (about a second).
  std::size_t scanBytes = std::size_t{1} << 30;
  // Diagnostics kept of one kind, and in all. Every further one is only
  // counted (a closing note per kind says how many), so what a front end
  // holds and prints stays small, however many a text draws.
  int diagnosticsPerKind = 100;
  int diagnostics = 1000;
};

// Thrown where a stage would pass a bound it cannot mark in the text; the
// translation then ends with its failure text.
class BoundExceeded : public std::length_error {
 public:
  using std::length_error::length_error;
};

}  // namespace quorvane
