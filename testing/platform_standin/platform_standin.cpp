// The Linux stand-in of the platform seam: files, directories, module name
// and message boxes. The dialogs are in platform_standin_dialogs.cpp.
#include "testing/platform_standin/platform_standin.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>

#include "host/plugin/platform.h"
#include "host/plugin/whole_file.h"

namespace quorvane::platform {

// Lock builds a std::mutex in place inside storage_. A library whose mutex is larger than 48 bytes
// or needs an alignment above 8 stops the build here.
static_assert(sizeof(std::mutex) <= 48 && alignof(std::mutex) <= 8);

Lock::Lock() noexcept { new (storage_) std::mutex; }
// An object made by placement new is not destroyed with its storage, so the destructor is called
// by hand. Nobody may hold the lock at that point.
Lock::~Lock() { reinterpret_cast<std::mutex*>(storage_)->~mutex(); }
void Lock::lock() noexcept { reinterpret_cast<std::mutex*>(storage_)->lock(); }
void Lock::unlock() noexcept { reinterpret_cast<std::mutex*>(storage_)->unlock(); }

namespace {

constexpr const char* defaultModuleFileName = "C:\\Host\\Plugins\\quorvane.ape";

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

// The read a HeldRead holds, if any.
struct Hold {
  std::mutex mutex;
  // Serves both directions: a reader announces that it has arrived, and release() tells readers to
  // go on.
  std::condition_variable changed;
  std::string path;  // empty when nothing is held
  // Stays true after release(), until the next HeldRead is constructed.
  bool reached = false;
};

Hold& hold() {
  static Hold instance;
  return instance;
}

// Blocks the calling thread while its path is the held one. The comparison is exact, so a path
// that differs in case or slashes passes straight through.
void waitWhileHeld(const std::string& win32Path) {
  Hold& held = hold();
  std::unique_lock<std::mutex> lock(held.mutex);
  if (held.path.empty() || held.path != win32Path) return;
  held.reached = true;
  held.changed.notify_all();
  // Waiting gives up the mutex, which lets release() take it. The predicate looks at the path
  // again, so a spurious wakeup keeps the reader held.
  held.changed.wait(lock, [&] { return held.path != win32Path; });
}

}  // namespace

namespace standin {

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
  closeAllDialogs();
}

std::string hostPath(const std::string& win32Path) {
  std::string path = win32Path;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

// There is one hold for the whole process. A second HeldRead replaces the path of the first, and
// the end of either clears it, so tests use one at a time.
HeldRead::HeldRead(std::string win32Path) {
  std::lock_guard<std::mutex> lock(hold().mutex);
  hold().path = std::move(win32Path);
  hold().reached = false;
}

// Frees a reader that is still blocked when a test leaves early; after an explicit release() this
// changes nothing.
HeldRead::~HeldRead() { release(); }

bool HeldRead::waitUntilHeld() {
  std::unique_lock<std::mutex> lock(hold().mutex);
  // Returns the value of the predicate, so a read that arrived before this call counts at once.
  return hold().changed.wait_for(lock, std::chrono::seconds(10), [] { return hold().reached; });
}

void HeldRead::release() {
  std::lock_guard<std::mutex> lock(hold().mutex);
  hold().path.clear();
  hold().changed.notify_all();
}

}  // namespace standin

IncludeLookup readIncludeFile(const std::string& directory, std::string_view name,
                              std::size_t maxBytes) {
  using Status = IncludeLookup::Status;
  IncludeLookup lookup;
  try {
    const std::string path = directory + "\\" + std::string(name);
    // Set before any step that can return early, so a Missing or Unreadable result still names the
    // path that was tried.
    lookup.location = path;
    // Comes before stat, so a file changed during the hold is judged by its state after the
    // release.
    waitWhileHeld(path);
    // As on Windows: only a regular file is opened at all.
    const std::string hostPath = standin::hostPath(path);
    struct stat status;
    if (::stat(hostPath.c_str(), &status) != 0) {
      // ENOTDIR means that a part of the directory path is a plain file, so the include cannot
      // exist there. Other errors, such as denied access, give Unreadable.
      lookup.status = errno == ENOENT || errno == ENOTDIR ? Status::Missing : Status::Unreadable;
      return lookup;
    }
    if (!S_ISREG(status.st_mode)) {
      lookup.status = Status::NotAFile;
      return lookup;
    }
    // Checked before reading, so an oversized file is not loaded. A file of exactly maxBytes
    // passes.
    if (static_cast<unsigned long long>(status.st_size) > maxBytes) {
      lookup.status = Status::TooLarge;
      return lookup;
    }
    if (!readWholeFile(hostPath, lookup.bytes)) {
      lookup.status = Status::Unreadable;
      return lookup;
    }
    // The size is checked again because the file can grow between stat and the read.
    lookup.status = lookup.bytes.size() > maxBytes ? Status::TooLarge : Status::Found;
    if (lookup.status != Status::Found) lookup.bytes.clear();
  } catch (...) {
    lookup.status = IncludeLookup::Status::Unreadable;
    lookup.bytes.clear();
  }
  return lookup;
}

bool readFile(const std::string& path, std::string& bytes) {
  try {
    // Windows cannot open a directory as a file; here fopen could, and would
    // read nothing. Refused, so both builds behave alike.
    const std::string hostPath = standin::hostPath(path);
    struct stat status;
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
    if (::mkdir(standin::hostPath(path).c_str(), 0777) != 0) return false;
    // The lock is taken only after mkdir succeeded, so a directory that could not be made leaves
    // no entry.
    std::lock_guard<std::mutex> lock(state().mutex);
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
    state().messages.push_back({text, caption});
  } catch (...) {
  }
}

}  // namespace quorvane::platform
