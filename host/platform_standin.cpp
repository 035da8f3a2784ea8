// The Linux stand-in of the platform seam.
#include <sys/stat.h>

#include <cstdio>
#include <mutex>

#include "host/platform.h"
#include "host/platform_standin.h"

namespace quorvane::platform {

namespace {

struct StandinState {
  std::mutex mutex;
  std::vector<standin::ShownMessage> messages;
  std::vector<std::string> directories;
  std::string moduleFileName = "C:\\Host\\Plugins\\quorvane.ape";
};

StandinState& state() {
  // Built on first use, so a call during static initialisation finds it ready; all functions here
  // share this one instance and its mutex.
  static StandinState instance;
  return instance;
}

}  // namespace

namespace standin {

std::vector<ShownMessage>& shownMessages() { return state().messages; }
std::vector<std::string>& createdDirectories() { return state().directories; }

void setModuleFileName(std::string win32Path) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().moduleFileName = std::move(win32Path);
}

void reset() {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().messages.clear();
  state().directories.clear();
  // Must stay equal to the member's initialiser, so that a reset state reports the same module
  // name as a fresh process.
  state().moduleFileName = "C:\\Host\\Plugins\\quorvane.ape";
}

std::string hostPath(const std::string& win32Path) {
  std::string path = win32Path;
  for (char& c : path) {
    // "C:\Host\a.log" becomes "C:/Host/a.log", which the host takes as a relative path beginning
    // with a directory named "C:".
    if (c == '\\') c = '/';
  }
  return path;
}

}  // namespace standin

bool readFile(const std::string& path, std::string& bytes) {
  try {
    std::FILE* file = std::fopen(standin::hostPath(path).c_str(), "rb");
    if (file == nullptr) return false;
    // Cleared only once the file is open, so a failed open leaves the caller's bytes as they were.
    bytes.clear();
    // A file of 70000 bytes arrives as 65536 and then 4464; the next read gives 0 and ends the
    // loop.
    char chunk[65536];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
    std::fclose(file);
    return true;
  } catch (...) {
    return false;
  }
}

bool writeFile(const std::string& path, std::string_view bytes) {
  try {
    std::FILE* file = std::fopen(standin::hostPath(path).c_str(), "wb");
    if (file == nullptr) return false;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return true;
  } catch (...) {
    return false;
  }
}

bool createDirectory(const std::string& path) {
  try {
    // An existing directory makes mkdir fail too, so the list below holds only directories this
    // call really made.
    if (::mkdir(standin::hostPath(path).c_str(), 0777) != 0) return false;
    std::lock_guard<std::mutex> lock(state().mutex);
    state().directories.push_back(path);
    return true;
  } catch (...) {
    return false;
  }
}

std::string moduleFileName(void* /*module*/) {
  try {
    std::lock_guard<std::mutex> lock(state().mutex);
    // The copy is made before the lock is released, so a concurrent setModuleFileName cannot
    // change it midway.
    return state().moduleFileName;
  } catch (...) {
    return std::string();
  }
}

void messageBox(const std::string& text, const std::string& caption) {
  try {
    std::lock_guard<std::mutex> lock(state().mutex);
    // When memory runs out here the message goes unrecorded, as the seam lets no exception out.
    state().messages.push_back({text, caption});
  } catch (...) {
  }
}

}  // namespace quorvane::platform
