// All process-wide state of the plug-in, in one block: one PluginState for
// the library, made when it is loaded and gone when it is unloaded. Nothing
// else in the plug-in keeps state between the host's calls.
//
// Who may touch what. The host calls the exports, the factory, the
// instances' slots and the settings page on its own thread (the one that
// creates windows), one call at a time. Compile calls may come on any
// thread, several at once. Each field below names its rule:
//   lifecycle  the host's lifecycle calls only (exports, factory, slots,
//              page); no lock, because the host makes them one at a time.
//   atomic     any thread; each value is read and written whole.
//   locked     any thread, under `lock`, through the small classes below,
//              which copy in and out: the lock is never held across a call
//              out of the plug-in (a file, a message box, a translation).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>  // std::lock_guard
#include <string>
#include <vector>

#include "host/interface/host_interface.h"
#include "host/plugin/platform.h"

namespace quorvane {

class TranslatorComponent;

// The one lock of the plug-in's state: the platform's own, so that the
// plug-in needs no threading runtime (platform.h).
using StateLock = platform::Lock;

// A text setting that one thread may change while another reads it.
class SharedText {
 public:
  explicit SharedText(StateLock& lock) : lock_(lock) {}
  std::string get() const {
    std::lock_guard<StateLock> hold(lock_);
    return text_;
  }
  void set(std::string text) {
    std::lock_guard<StateLock> hold(lock_);
    text_.swap(text);
  }

 private:
  StateLock& lock_;
  std::string text_;
};

// The global code of every effect instance, keyed by the instance's address.
// Read in ascending address order, which is the order in which the global
// code is put in front of every translated piece. Entries are never removed.
class GlobalCodeMap {
 public:
  using Key = std::uintptr_t;
  explicit GlobalCodeMap(StateLock& lock) : lock_(lock) {}

  // The instance's text; an entry with the empty text is made when missing.
  std::string entry(Key instance);
  void setEntry(Key instance, std::string text);
  // Every entry's text, in ascending address order.
  std::vector<std::string> texts() const;
  std::size_t size() const;

  static Key keyOf(const void* instance) { return reinterpret_cast<Key>(instance); }

 private:
  friend struct PluginState;
  StateLock& lock_;
  std::map<Key, std::string> entries_;
};

// How the code logger names the files of the pieces it writes.
class LogNumbering {
 public:
  explicit LogNumbering(StateLock& lock) : lock_(lock) {}

  struct Place {
    int component;  // the context's number, from 1, in the order of first appearance
    int part;       // 1 to 4 and round again over one context's pieces in a row
  };
  // The place of the next piece of `context`, counting it.
  Place next(std::uint32_t context);
  // The context's component number, numbering it when it is new.
  int componentNumber(std::uint32_t context);
  // Numbers components from 1 again; the part count goes on.
  void clearComponents();

 private:
  friend struct PluginState;
  int numberOf(std::uint32_t context);  // under the lock

  StateLock& lock_;
  std::vector<std::uint32_t> contexts_;
  std::uint32_t lastContext_ = 0;
  std::int32_t lastPart_ = 0;
};

// What the compiles told about their code, for the settings page: one line
// per diagnostic, newest first, at most `capacity` of them; older ones drop
// off the end. The host compiles a box again at every change and every
// load, so a line that comes again moves to the top instead of standing
// twice.
class DiagnosticsLog {
 public:
  static constexpr std::size_t capacity = 100;
  explicit DiagnosticsLog(StateLock& lock) : lock_(lock) {}

  // Puts one compile's lines, in their order, in front of the older ones,
  // and drops the older copies of them.
  void addNewest(const std::vector<std::string>& lines);
  // Every line, newest first.
  std::vector<std::string> lines() const;
  void clear();

 private:
  friend struct PluginState;
  StateLock& lock_;
  std::vector<std::string> lines_;
};

struct PluginState {
  // ---- lifecycle ----

  // The host's record of services, set by _AVS_APE_SetExtInfo; the compile
  // hook takes the host's compile entry from it.
  HostExtInfo* hostExtInfo = nullptr;
  // The library's own module, set by _AVS_APE_RetrFunc.
  ModuleHandle moduleHandle = nullptr;
  // Instances alive.
  std::int32_t instanceCount = 0;
  // True while no instance holds the active role.
  bool activeRoleFree = true;
  // The instance whose settings page was created last; every page acts for it.
  TranslatorComponent* configInstance = nullptr;
  // The compile entry that holds our patch, 0 when none: set only once the
  // patch stands there, cleared once the host's bytes are back.
  std::uint32_t hookTarget = 0;
  // The edit boxes of the page that was initialised last; null on a page
  // without them and once that page is gone.
  WindowHandle logDirectoryBox = nullptr;
  WindowHandle globalCodeBox = nullptr;
  WindowHandle diagnosticsBox = nullptr;
  // Every settings page initialised and not yet destroyed, which the library
  // leaves to the system when it is unloaded (library_unload.h).
  std::vector<WindowHandle> openPages;

  // ---- atomic ----

  // The switches of the settings page. Nonzero = on; preset data may store
  // any 32-bit value, and it is kept as given.
  std::atomic<std::int32_t> translationEnabled{0};
  std::atomic<std::int32_t> loggingEnabled{0};
  // 0 or 1: "Translate first level", the starting value of transFirst.
  std::atomic<std::uint8_t> translateFirstLevel{0};
  // Shown, kept and saved; comment codes are read whatever it says.
  std::atomic<std::int32_t> readCommentCodes{1};
  // Set while a translation runs: tested and set in one step, cleared only
  // by the translation that set it.
  std::atomic_flag translatorBusy = ATOMIC_FLAG_INIT;
  // Set when the last translation met the comment code "$doautoclipboard";
  // nothing acts on it.
  std::atomic<bool> autoClipboardRequested{false};
  // The block operator new spends when memory runs out (memory_reserve.h);
  // null while spent.
  std::atomic<void*> memoryReserve{nullptr};
  // The page that shows the diagnostics, null while none is open: set and
  // cleared by the page, read by the compiles, which post it a message
  // when they have added lines and never touch its windows themselves.
  std::atomic<WindowHandle> diagnosticsPage{nullptr};

  // ---- locked ----

  mutable StateLock lock;
  // The folder that receives the code logger's files, without a trailing "\".
  SharedText logDirectory{lock};
  // The folder of the plug-in's own file, without a trailing "\"; #include
  // and the ini file are found there.
  SharedText libraryDirectory{lock};
  GlobalCodeMap globalCode{lock};
  LogNumbering logNumbering{lock};
  DiagnosticsLog diagnostics{lock};

  // Puts every field back to its value at load, for tests that load the
  // plug-in's code once and play many hosts with it. The plug-in never
  // calls it.
  void resetForTesting();
};

// The plug-in's state.
PluginState& pluginState();

}  // namespace quorvane
