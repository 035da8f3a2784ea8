// A real directory for #include tests, set as the library directory while
// the object lives and removed with everything in it afterwards.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "host/shared_settings.h"

namespace quorvane::testing {

class TempLibrary {
 public:
  TempLibrary() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvane-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    std::filesystem::create_directory(root_ / "lib");
    saved_ = libraryDirectory.get();
    libraryDirectory.set(path().string());
  }
  ~TempLibrary() {
    libraryDirectory.set(saved_);
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  TempLibrary(const TempLibrary&) = delete;
  TempLibrary& operator=(const TempLibrary&) = delete;

  // The library directory itself; its parent is free for files that an
  // #include must not reach.
  std::filesystem::path path() const { return root_ / "lib"; }
  std::filesystem::path outside() const { return root_; }

  // Writes `bytes` to `name` below the library directory ("/" separates).
  void write(const std::string& name, std::string_view bytes) const {
    writeAt(path() / name, bytes);
  }
  static void writeAt(const std::filesystem::path& file, std::string_view bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

 private:
  std::filesystem::path root_;
  std::string saved_;
};

}  // namespace quorvane::testing
