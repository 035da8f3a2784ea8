/*
 * Derives the ini path from the library directory and moves the log directory between that file
 * and the plugin state. Reading goes through firstWord and falls back to the default directory;
 * writing replaces the file's contents.
 */
#include "host/plugin/ini_file.h"

#include "host/plugin/platform.h"

namespace quorvane {

namespace {

bool isWordSeparator(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

}  // namespace

std::string directoryOf(std::string_view fileName) {
  const std::size_t lastSeparator = fileName.rfind('\\');
  // Without this test, substr(0, npos) would return the whole file name as its folder.
  if (lastSeparator == std::string_view::npos) return std::string();
  return std::string(fileName.substr(0, lastSeparator));
}

std::string iniFilePath(const PluginState& state) {
  return state.libraryDirectory.get() + "\\quorvane.ini";
}

std::string firstWord(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size() && isWordSeparator(text[begin])) ++begin;
  // For " D:\log\r\n" begin is 1 and end stops at 7, giving "D:\log"; all-whitespace text leaves
  // both at its size, giving an empty word.
  std::size_t end = begin;
  while (end < text.size() && end - begin < maxIniWordLength && !isWordSeparator(text[end])) ++end;
  return std::string(text.substr(begin, end - begin));
}

std::string readLogDirectoryFromIni(const PluginState& state) {
  std::string text;
  if (!platform::readFile(iniFilePath(state), text)) return defaultLogDirectory;
  std::string word = firstWord(text);
  if (word.empty()) return defaultLogDirectory;
  return word;
}

void writeLogDirectoryToIni(const PluginState& state) {
  platform::writeFile(iniFilePath(state), state.logDirectory.get());
}

}  // namespace quorvane
