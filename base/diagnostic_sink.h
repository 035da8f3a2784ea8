// Gathers the diagnostics of one translation: knows the files its text came
// from, turns a place in one into a line and a column, and hands out the
// diagnostics in the order of the files and the places in them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/diagnostic.h"
#include "base/origin_map.h"

namespace quorvane {

class DiagnosticSink {
 public:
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

  // A diagnostic of the kind `id`, with the kind's severity, and its hint
  // unless `hint` names one of its own.
  void report(DiagnosticId id, Place place, std::string message, std::string hint = {});

  // "LINE:COL" of a place, for messages that name other places.
  std::string lineAndColumn(Place place) const;

  // Every diagnostic, by file, then place, then the order of report.
  std::vector<Diagnostic> take();
  // Forgets what was reported, for a translation that failed: its
  // diagnostics would be about a text the host never receives.
  void discardReported() { reported_.clear(); }

 private:
  struct File {
    std::string name;
    std::string owned;
    std::string_view lasting;
    bool isLasting = false;
    std::vector<std::size_t> lineStarts;  // made on first use
    std::string_view text() const { return isLasting ? lasting : std::string_view(owned); }
  };
  struct Reported {
    Place place;
    Diagnostic diagnostic;
  };
  // 1-based line and column of a place.
  std::pair<int, int> locate(Place place) const;

  mutable std::vector<File> files_;
  std::vector<Reported> reported_;
};

}  // namespace quorvane
