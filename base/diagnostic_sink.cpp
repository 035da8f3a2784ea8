#include "base/diagnostic_sink.h"

#include <algorithm>

namespace quorvane {

int DiagnosticSink::addFile(std::string name, std::string text) {
  File& file = files_.emplace_back();
  file.name = std::move(name);
  file.owned = std::move(text);
  return static_cast<int>(files_.size()) - 1;
}

int DiagnosticSink::addLastingFile(std::string name, std::string_view text) {
  File& file = files_.emplace_back();
  file.name = std::move(name);
  file.lasting = text;
  file.isLasting = true;
  return static_cast<int>(files_.size()) - 1;
}

std::string_view DiagnosticSink::fileName(int file) const {
  if (file < 0 || file >= fileCount()) return {};
  return files_[static_cast<std::size_t>(file)].name;
}

std::pair<int, int> DiagnosticSink::locate(Place place) const {
  if (place.file < 0 || place.file >= fileCount()) return {1, 1};
  File& file = files_[static_cast<std::size_t>(place.file)];
  const std::string_view text = file.text();
  if (file.lineStarts.empty()) {
    file.lineStarts.push_back(0);
    for (std::size_t i = text.find('\n'); i != std::string_view::npos; i = text.find('\n', i + 1)) {
      file.lineStarts.push_back(i + 1);
    }
  }
  const std::size_t offset = std::min(place.offset, text.size());
  const auto after = std::upper_bound(file.lineStarts.begin(), file.lineStarts.end(), offset);
  const std::size_t line = static_cast<std::size_t>(after - file.lineStarts.begin());
  return {static_cast<int>(line), static_cast<int>(offset - file.lineStarts[line - 1] + 1)};
}

std::string DiagnosticSink::lineAndColumn(Place place) const {
  const auto [line, column] = locate(place);
  return std::to_string(line) + ":" + std::to_string(column);
}

void DiagnosticSink::report(DiagnosticId id, Place place, std::string message, std::string hint) {
  Diagnostic diagnostic;
  diagnostic.severity = kindOf(id).severity;
  diagnostic.id = id;
  diagnostic.file = std::string(fileName(place.file));
  const auto [line, column] = locate(place);
  diagnostic.line = line;
  diagnostic.column = column;
  diagnostic.message = std::move(message);
  diagnostic.hint = hint.empty() ? std::string(kindOf(id).hint) : std::move(hint);
  reported_.push_back({place, std::move(diagnostic)});
}

std::vector<Diagnostic> DiagnosticSink::take() {
  std::stable_sort(reported_.begin(), reported_.end(), [](const Reported& a, const Reported& b) {
    if (a.place.file != b.place.file) return a.place.file < b.place.file;
    return a.place.offset < b.place.offset;
  });
  std::vector<Diagnostic> diagnostics;
  diagnostics.reserve(reported_.size());
  for (Reported& reported : reported_) diagnostics.push_back(std::move(reported.diagnostic));
  reported_.clear();
  return diagnostics;
}

}  // namespace quorvane
