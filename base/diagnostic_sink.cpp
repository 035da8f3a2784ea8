/*
 * Stores reports with their places already resolved, and later hands them out sorted, with closing
 * notes. Because report() looks up file name, line and column at once, a file has to be added
 * before a report names it; otherwise the report gets an empty name and 1:1. keeps() and report()
 * share the counts that decide what is stored, and take() reads those counts for its notes before
 * clearing them.
 */
#include "base/diagnostic_sink.h"

#include <algorithm>

#include "base/diagnostic_text.h"

namespace quorvane {

namespace {

// Kept text of a report: no control bytes, and, escapes included, no
// longer than the bound.
std::string shown(std::string text) {
  // Escaping comes before the cut because it lengthens the text, one byte becoming up to four. A
  // result of 600 bytes is cut to 509 and, with the dots, fills the 512 exactly.
  escapeControlBytes(text);
  if (text.size() > DiagnosticSink::textBound) {
    text.resize(DiagnosticSink::textBound - 3);
    text += "...";
  }
  return text;
}

}  // namespace

int DiagnosticSink::addFile(std::string name, std::string text) {
  File& file = files_.emplace_back();
  file.name = shown(std::move(name));
  file.owned = std::move(text);
  return static_cast<int>(files_.size()) - 1;
}

int DiagnosticSink::addLastingFile(std::string name, std::string_view text) {
  File& file = files_.emplace_back();
  file.name = shown(std::move(name));
  file.lasting = text;
  file.isLasting = true;
  return static_cast<int>(files_.size()) - 1;
}

std::string_view DiagnosticSink::fileName(int file) const {
  if (file < 0 || file >= fileCount()) return {};
  return files_[static_cast<std::size_t>(file)].name;
}

void DiagnosticSink::indexLines(File& file) {
  const std::string_view text = file.text();
  // The extra block gives an offset equal to the text's size an entry too: 65536 bytes make two
  // blocks, the second empty. It also leaves no indexed file with an empty linesBefore, which
  // locate() takes to mean "not indexed yet".
  const std::size_t blocks = (text.size() >> blockBits) + 1;
  file.linesBefore.reserve(blocks);
  file.lineStartAt.reserve(blocks);
  std::size_t lines = 0;
  std::size_t lineStart = 0;
  for (std::size_t block = 0; block < blocks; ++block) {
    file.linesBefore.push_back(lines);
    file.lineStartAt.push_back(lineStart);
    const std::string_view bytes = text.substr(block << blockBits, std::size_t{1} << blockBits);
    lines += static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    // A block without a line end leaves lineStart as it was, so a line longer than a block keeps
    // its true start.
    if (const std::size_t lastEnd = bytes.rfind('\n'); lastEnd != std::string_view::npos) {
      lineStart = (block << blockBits) + lastEnd + 1;
    }
  }
}

std::pair<int, int> DiagnosticSink::locate(Place place) const {
  if (place.file < 0 || place.file >= fileCount()) return {1, 1};
  File& file = files_[static_cast<std::size_t>(place.file)];
  if (file.linesBefore.empty()) indexLines(file);
  const std::string_view text = file.text();
  // An offset past the end counts as the end, which keeps the block index in range. Offset 70000
  // falls in block 1, which begins at 65536, so only 4464 bytes are counted here.
  const std::size_t offset = std::min(place.offset, text.size());
  const std::size_t block = offset >> blockBits;
  const std::size_t begin = block << blockBits;
  const std::string_view before = text.substr(begin, offset - begin);
  const std::size_t line = file.linesBefore[block] +
                           static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
  const std::size_t lastEnd = before.rfind('\n');
  // With no line end before the offset in this block, the line began in an earlier block or at
  // this one's first byte, and the index knows where.
  const std::size_t lineStart =
      lastEnd == std::string_view::npos ? file.lineStartAt[block] : begin + lastEnd + 1;
  return {static_cast<int>(line + 1), static_cast<int>(offset - lineStart + 1)};
}

std::string DiagnosticSink::lineAndColumn(Place place) const {
  const auto [line, column] = locate(place);
  return std::to_string(line) + ":" + std::to_string(column);
}

bool DiagnosticSink::keeps(DiagnosticId id) {
  if (kept_[index(id)] < perKind_ && keptInAll_ < total_) return true;
  ++leftOut_[index(id)];
  return false;
}

void DiagnosticSink::report(DiagnosticId id, Place place, std::string message, std::string hint) {
  report(id, place, std::move(message), std::move(hint), {});
}

void DiagnosticSink::report(DiagnosticId id, Place place, std::string message, std::string hint,
                            const std::vector<RelatedPlace>& related) {
  // A reporter that asked keeps() before is not counted twice: keeps() counts only when it answers
  // false, and such a reporter stops there.
  if (!keeps(id)) return;
  Diagnostic diagnostic;
  diagnostic.severity = kindOf(id).severity;
  diagnostic.id = id;
  diagnostic.file = std::string(fileName(place.file));
  const auto [line, column] = locate(place);
  diagnostic.line = line;
  diagnostic.column = column;
  diagnostic.message = shown(std::move(message));
  diagnostic.hint = shown(hint.empty() ? std::string(kindOf(id).hint) : std::move(hint));
  for (const RelatedPlace& other : related) {
    const auto [otherLine, otherColumn] = locate(other.place);
    diagnostic.related.push_back(
        {std::string(fileName(other.place.file)), otherLine, otherColumn, shown(other.message)});
  }
  reported_.push_back({place, std::move(diagnostic)});
  ++kept_[index(id)];
  ++keptInAll_;
  lastKept_[index(id)] = place;
}

std::vector<Diagnostic> DiagnosticSink::take() {
  std::stable_sort(reported_.begin(), reported_.end(), [](const Reported& a, const Reported& b) {
    if (a.place.file != b.place.file) return a.place.file < b.place.file;
    return a.place.offset < b.place.offset;
  });
  std::vector<Diagnostic> diagnostics;
  diagnostics.reserve(reported_.size() + kinds);
  // Only the diagnostics are moved out; the places stay behind for the lookup of the last one
  // below.
  for (Reported& reported : reported_) diagnostics.push_back(std::move(reported.diagnostic));
  // A kind whose reports were all left out (past the bound in all) has its
  // note where the last one kept stands.
  const Place last = reported_.empty() ? Place{} : reported_.back().place;
  for (const DiagnosticKind& kind : diagnosticKinds) {
    const std::size_t more = leftOut_[index(kind.id)];
    if (more == 0) continue;
    const Place at = kept_[index(kind.id)] > 0 ? lastKept_[index(kind.id)] : last;
    Diagnostic note;
    note.severity = DiagnosticSeverity::Note;
    note.id = kind.id;
    note.file = std::string(fileName(at.file));
    const auto [line, column] = locate(at);
    note.line = line;
    note.column = column;
    note.message = std::to_string(more) + " more like this, not shown";
    diagnostics.push_back(std::move(note));
  }
  discardReported();
  return diagnostics;
}

// The files stay, so their numbers remain valid. lastKept_ may hold old places, since take() reads
// an entry only when its kind's kept_ count is above 0.
void DiagnosticSink::discardReported() {
  reported_.clear();
  kept_.fill(0);
  leftOut_.fill(0);
  keptInAll_ = 0;
}

}  // namespace quorvane
