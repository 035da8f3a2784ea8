#include "host/plugin/code_logger.h"

#include <cstdio>
#include <mutex>
#include <vector>

#include "host/plugin/platform.h"
#include "host/plugin/shared_settings.h"

namespace quorvane {

namespace {

// Compile calls arrive one at a time; the lock only keeps two that overlap
// anyway from tearing the numbering apart.
std::mutex loggerMutex;
std::vector<std::uint32_t> componentContexts;
std::uint32_t lastContext = 0;
std::int32_t lastPart = 0;

int numberOf(std::uint32_t context) {
  for (std::size_t i = 0; i < componentContexts.size(); ++i) {
    if (componentContexts[i] == context) return static_cast<int>(i + 1);
  }
  componentContexts.push_back(context);
  return static_cast<int>(componentContexts.size());
}

int nextPart(std::uint32_t context) {
  const std::int32_t part = context == lastContext ? lastPart % 4 + 1 : 1;
  lastContext = context;
  lastPart = part;
  return part;
}

}  // namespace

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

int componentNumber(std::uint32_t context) {
  std::lock_guard<std::mutex> lock(loggerMutex);
  return numberOf(context);
}

void clearComponentNumbers() {
  std::lock_guard<std::mutex> lock(loggerMutex);
  componentContexts.clear();
}

void logCodePiece(std::uint32_t context, const char* code) {
  if (code == nullptr) return;
  std::unique_lock<std::mutex> lock(loggerMutex);
  const int part = nextPart(context);
  const int component = numberOf(context);
  const std::string directory = logDirectory.get();
  const std::string path = logFilePath(directory, component, part);
  if (path.empty()) return;

  if (platform::writeFile(path, withTextModeLineEnds(code))) return;
  // The next piece finds the directory made now; this one is lost.
  if (platform::createDirectory(directory)) return;
  // The box runs a message loop on this thread, which may compile again.
  lock.unlock();
  platform::messageBox(logDirectoryError, logDirectoryErrorCaption);
  loggingEnabled = 0;
}

}  // namespace quorvane
