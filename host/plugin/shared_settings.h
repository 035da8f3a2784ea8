// Settings shared by every part of the plug-in, one set per process.
//
// The switches are written by the settings page and by loaded preset data and
// read by the translation entry on the host's compile calls, possibly on
// another thread: each is one atomic value, written whole. The texts and the
// global-code map are larger than one value, so each sits behind a small
// mutex; readers always get a copy.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace quorvane {

// Nonzero = on. Preset data may store any 32-bit value; it is kept as given.
inline std::atomic<std::int32_t> translationEnabled{0};
inline std::atomic<std::int32_t> loggingEnabled{0};
// 0 or 1: "Translate first level", the starting value of transFirst.
inline std::atomic<std::uint8_t> translateFirstLevel{0};
// Shown, kept and saved; comment codes are read whatever it says.
inline std::atomic<std::int32_t> readCommentCodes{1};

// A text setting that one thread may change while another reads it.
class SharedText {
 public:
  std::string get() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return text_;
  }
  void set(std::string text) {
    std::lock_guard<std::mutex> lock(mutex_);
    text_.swap(text);
  }

 private:
  mutable std::mutex mutex_;
  std::string text_;
};

// The folder that receives the code logger's files, without a trailing "\".
inline SharedText logDirectory;
// The folder of the plug-in's own file, without a trailing "\"; #include and
// the ini file are found there.
inline SharedText libraryDirectory;

// The global code of every effect instance, keyed by the instance's address.
// Read in ascending address order, which is the order in which the global
// code is put in front of every translated piece. Entries are never removed.
class GlobalCodeMap {
 public:
  using Key = std::uintptr_t;

  // The instance's text; an entry with the empty text is made when missing.
  std::string entry(Key instance);
  void setEntry(Key instance, std::string text);
  // Every entry's text, in ascending address order.
  std::vector<std::string> texts() const;
  // Forgets every entry (library reload in tests; the plug-in never calls it).
  void clearAll();
  std::size_t size() const;

  static Key keyOf(const void* instance) { return reinterpret_cast<Key>(instance); }

 private:
  mutable std::mutex mutex_;
  std::map<Key, std::string> entries_;
};

inline GlobalCodeMap globalCodeMap;

}  // namespace quorvane
