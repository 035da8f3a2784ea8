// The Linux stand-in of the platform seam: files, directories, module name
// and message boxes. The dialogs are in platform_standin_dialogs.cpp.
#include "testing/platform_standin.h"

#include <sys/stat.h>

#include <mutex>

#include "host/file_io.h"
#include "host/platform.h"

namespace quorvane::platform {

namespace {

constexpr const char* defaultModuleFileName = "C:\\Host\\Plugins\\quorvane.ape";

// The calls below take the mutex for each change or copy, but shownMessages and createdDirectories
// hand out plain references. A test should read those only while no other thread can add to them.
struct StandinState {
  std::mutex mutex;
  std::vector<standin::ShownMessage> messages;
  std::vector<std::string> directories;
  std::string moduleFileName = defaultModuleFileName;
};

StandinState& state() {
  static StandinState instance;
  return instance;
}

}  // namespace

namespace standin {

// Defined in the dialogs' own source file and declared here because reset() calls it.
void closeAllDialogs();

std::vector<ShownMessage>& shownMessages() { return state().messages; }
std::vector<std::string>& createdDirectories() { return state().directories; }

void setModuleFileName(std::string win32Path) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().moduleFileName = std::move(win32Path);
}

void reset() {
  {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().messages.clear();
    state().directories.clear();
    state().moduleFileName = defaultModuleFileName;
  }
  // Runs after the inner block has released the mutex; the dialog list is not guarded by it.
  closeAllDialogs();
}

std::string hostPath(const std::string& win32Path) {
  std::string path = win32Path;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

}  // namespace standin

bool readFile(const std::string& path, std::string& bytes) {
  try {
    // Windows cannot open a directory as a file; here fopen could, and would
    // read nothing. Refused, so both builds behave alike.
    const std::string hostPath = standin::hostPath(path);
    struct stat status;
    // Only an existing directory is refused here. When stat fails, for instance on a missing file,
    // the read below decides the result.
    if (::stat(hostPath.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return false;
    return readWholeFile(hostPath, bytes);
  } catch (...) {
    return false;
  }
}

bool writeFile(const std::string& path, std::string_view bytes) {
  try {
    return writeWholeFile(standin::hostPath(path), bytes);
  } catch (...) {
    return false;
  }
}

bool createDirectory(const std::string& path) {
  try {
    // mkdir also fails when the directory exists or its parent is missing, so such a call returns
    // false and records nothing.
    if (::mkdir(standin::hostPath(path).c_str(), 0777) != 0) return false;
    std::lock_guard<std::mutex> lock(state().mutex);
    // Records the path with its backslashes, as the caller gave it, not the converted one.
    state().directories.push_back(path);
    return true;
  } catch (...) {
    return false;
  }
}

std::string moduleFileName(ModuleHandle /*module*/) {
  try {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().moduleFileName;
  } catch (...) {
    return std::string();
  }
}

void messageBox(const std::string& text, const std::string& caption) {
  try {
    std::lock_guard<std::mutex> lock(state().mutex);
    // If storing the message runs out of memory, it is dropped and the caller never sees the
    // exception.
    state().messages.push_back({text, caption});
  } catch (...) {
  }
}

}  // namespace quorvane::platform
