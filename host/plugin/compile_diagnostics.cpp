/*
 * Turns the diagnostics of one translation into two forms of text: short, masked lines for the
 * settings page and a fuller compiler-style listing for a file. Both keep the order of the input
 * and share the severity wording, but each names the code differently: the page leaves its name
 * out because the box name stands in front, while the file puts the log file's name there. The
 * functions keep no state.
 */
#include "host/plugin/compile_diagnostics.h"

namespace quorvane {

namespace {

bool isBlankByte(char byte) { return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n'; }

// Control bytes would break the page's lines or the file's.
char shown(char byte) {
  // Where char is signed, bytes from 0x80 up are negative and would pass as control bytes; the
  // cast keeps UTF-8 text intact.
  const auto value = static_cast<unsigned char>(byte);
  return value < 0x20 || value == 0x7F ? '?' : byte;
}

// The result points into the caller's text and is valid only as long as that is.
std::string_view firstLineWithContent(std::string_view code) {
  std::size_t start = 0;
  while (start < code.size()) {
    std::size_t end = code.find('\n', start);
    if (end == std::string_view::npos) end = code.size();
    std::string_view line = code.substr(start, end - start);
    while (!line.empty() && isBlankByte(line.front())) line.remove_prefix(1);
    while (!line.empty() && isBlankByte(line.back())) line.remove_suffix(1);
    if (!line.empty()) return line;
    // After a last line without LF this is size + 1, which ends the loop just as well.
    start = end + 1;
  }
  return {};
}

void appendPlace(std::string& out, const Diagnostic& diagnostic, std::string_view codeName) {
  if (diagnostic.file != codeName) out.append(diagnostic.file).append(":");
  out.append(std::to_string(diagnostic.line))
      .append(":")
      .append(std::to_string(diagnostic.column))
      .append(": ");
}

std::string_view severityText(const Diagnostic& diagnostic) {
  return diagnostic.severity == Diagnostic::Severity::Error ? "error: " : "warning: ";
}

}  // namespace

std::string globalCodeFileName(std::size_t n) { return "global code " + std::to_string(n); }

std::string codeBoxName(std::string_view code) {
  const std::string_view line = firstLineWithContent(code);
  if (line.empty()) return "(blank)";
  std::string name;
  for (char byte : line.substr(0, maxBoxNameLength)) name.push_back(shown(byte));
  // A line of 40 bytes stays whole; one of 41 becomes 40 bytes and the dots, 43 in all.
  if (line.size() > maxBoxNameLength) name.append("...");
  return name;
}

std::vector<std::string> pageLines(std::string_view boxName,
                                   const std::vector<Diagnostic>& diagnostics) {
  std::vector<std::string> lines;
  lines.reserve(diagnostics.size());
  for (const Diagnostic& diagnostic : diagnostics) {
    std::string line = "[";
    line.append(boxName).append("] ");
    appendPlace(line, diagnostic, codeFileName);
    line.append(severityText(diagnostic));
    for (char byte : diagnostic.message) line.push_back(shown(byte));
    // Unlike the box name, the limit includes the dots: a 301-byte line keeps 297 bytes and ends
    // at exactly 300.
    if (line.size() > maxPageLineLength)
      line.replace(maxPageLineLength - 3, std::string::npos, "...");
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string diagnosticsFileText(const std::vector<Diagnostic>& diagnostics,
                                std::string_view logFileName) {
  std::string text;
  const auto place = [&](const Diagnostic& diagnostic) {
    text.append(diagnostic.file == codeFileName ? logFileName : diagnostic.file)
        .append(":")
        .append(std::to_string(diagnostic.line))
        .append(":")
        .append(std::to_string(diagnostic.column))
        .append(": ");
  };
  for (const Diagnostic& diagnostic : diagnostics) {
    place(diagnostic);
    text.append(severityText(diagnostic))
        .append(diagnostic.message)
        .append(" [-W")
        .append(diagnostic.name())
        .append("]\r\n");
    // The note repeats the place, so that it can be read as an entry of its own.
    if (diagnostic.hint.empty()) continue;
    place(diagnostic);
    text.append("note: ").append(diagnostic.hint).append("\r\n");
  }
  return text;
}

std::string diagnosticsFilePath(std::string_view logFilePath) {
  constexpr std::string_view logExtension = ".log";
  std::string_view stem = logFilePath;
  // The path grows by 12 bytes, so a log path of 188 to 199 bytes is itself allowed but its
  // diagnostics path exceeds maxLogPathLength, and the compile entry then writes no such file.
  if (stem.ends_with(logExtension)) stem.remove_suffix(logExtension.size());
  return std::string(stem) + ".diagnostics.txt";
}

}  // namespace quorvane
