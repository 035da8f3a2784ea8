#include "host/plugin/code_logger.h"

#include <cstdio>

#include "host/plugin/platform.h"

namespace quorvane {

std::string logFilePath(const std::string& directory, int component, int part) {
  char name[32];
  std::snprintf(name, sizeof name, "\\comp%02dpart%d.log", component, part);
  std::string path = directory + name;
  if (path.size() > maxLogPathLength) return std::string();
  return path;
}

std::string withTextModeLineEnds(const char* code) {
  std::string bytes;
  for (const char* c = code; *c != '\0'; ++c) {
    if (*c == '\n') bytes.push_back('\r');
    bytes.push_back(*c);
  }
  return bytes;
}

std::string logCodePiece(PluginState& state, std::uint32_t context, const char* code) {
  if (code == nullptr) return std::string();
  const LogNumbering::Place place = state.logNumbering.next(context);
  const std::string directory = state.logDirectory.get();
  const std::string path = logFilePath(directory, place.component, place.part);
  if (path.empty()) return path;

  if (platform::writeFile(path, withTextModeLineEnds(code))) return path;
  // The next piece finds the directory made now; this one is lost.
  if (platform::createDirectory(directory)) return std::string();
  // The box runs a message loop on this thread, which may compile again: no
  // lock is held here.
  platform::messageBox(logDirectoryError, logDirectoryErrorCaption);
  state.loggingEnabled = 0;
  return std::string();
}

}  // namespace quorvane
