// Gathers the diagnostics of one translation: knows the files its text came
// from, turns a place in one into a line and a column, and hands out the
// diagnostics in the order of the files and the places in them.
//
// Bounded however many a text draws: it keeps at most `perKind` of a kind
// and `total` in all; every further report is only counted, and a closing
// note per kind says how many more there were. A reporter that would do
// work to build a report (look up a place, quote code) asks keeps() first,
// so that a report left out costs nothing but the count. Messages, hints
// and file names hold no control bytes (see diagnostic_text.h) and are cut
// at a bounded length.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/diagnostic.h"
#include "base/origin_map.h"

namespace quorvane {

class DiagnosticSink {
 public:
  // The longest message or hint kept, in bytes.
  static constexpr std::size_t textBound = 512;

  explicit DiagnosticSink(int perKind = 100, int total = 1000) : perKind_(perKind), total_(total) {}

  // A file the translation read; `text` as the translation saw it. Returns
  // the file's number for places.
  int addFile(std::string name, std::string text);
  // The same for a text that outlives the sink, such as the request's code:
  // megabytes of code are not copied for the few places a diagnostic names.
  int addLastingFile(std::string name, std::string_view text);
  std::string_view fileName(int file) const;
  // How many files were added before this one: a global code, the code, or
  // an included file.
  int fileCount() const { return static_cast<int>(files_.size()); }

  // Whether a report of the kind `id` would be kept. When it would not, it
  // is counted as left out, and the reporter does not report it.
  bool keeps(DiagnosticId id);
  // A diagnostic of the kind `id`, with the kind's severity, and its hint
  // unless `hint` names one of its own; counted as left out past the bounds.
  void report(DiagnosticId id, Place place, std::string message, std::string hint = {});
  // Another place that explains a diagnostic, with what it says there.
  struct RelatedPlace {
    Place place;
    std::string message;
  };
  void report(DiagnosticId id, Place place, std::string message, std::string hint,
              const std::vector<RelatedPlace>& related);

  // "LINE:COL" of a place, for messages that name other places.
  std::string lineAndColumn(Place place) const;

  // Every diagnostic kept, by file, then place, then the order of report;
  // then, for each kind with reports left out, a note of how many.
  std::vector<Diagnostic> take();
  // Forgets what was reported, for a translation that failed: its
  // diagnostics would be about a text the host never receives.
  void discardReported();

 private:
  static constexpr std::size_t kinds = diagnosticKinds.size();
  // A line count every 64 KiB of a file: a place is located by counting
  // within its block, so no place costs more than a block's reading, and
  // the index takes a few bytes per block rather than one entry per line.
  static constexpr int blockBits = 16;
  struct File {
    std::string name;
    std::string owned;
    std::string_view lasting;
    bool isLasting = false;
    // Made on first use: per block, the line ends before it and where the
    // line that holds its first byte begins.
    std::vector<std::size_t> linesBefore;
    std::vector<std::size_t> lineStartAt;
    std::string_view text() const { return isLasting ? lasting : std::string_view(owned); }
  };
  struct Reported {
    Place place;
    Diagnostic diagnostic;
  };
  // 1-based line and column of a place.
  std::pair<int, int> locate(Place place) const;
  static void indexLines(File& file);
  std::size_t index(DiagnosticId id) const { return static_cast<std::size_t>(id); }

  int perKind_;
  int total_;
  mutable std::vector<File> files_;
  std::vector<Reported> reported_;
  std::array<int, kinds> kept_{};
  std::array<std::size_t, kinds> leftOut_{};
  std::array<Place, kinds> lastKept_{};
  int keptInAll_ = 0;
};

}  // namespace quorvane
