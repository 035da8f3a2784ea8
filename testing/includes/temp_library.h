// A real directory for #include tests, removed with everything in it
// afterwards, and the include source that reads from it.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "posix/directory_include_source.h"

namespace quorvane::testing {

class TempLibrary {
 public:
  TempLibrary() : root_(makeRoot()), includes_(path().string()) {}
  ~TempLibrary() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  TempLibrary(const TempLibrary&) = delete;
  TempLibrary& operator=(const TempLibrary&) = delete;

  // The library directory itself; its parent is free for files that an
  // #include must not reach.
  std::filesystem::path path() const { return root_ / "lib"; }
  std::filesystem::path outside() const { return root_; }

  // Reads from the library directory.
  DirectoryIncludeSource& includes() { return includes_; }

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
  // A new directory under the system's temporary folder, with "lib" in it.
  static std::filesystem::path makeRoot() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvane-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    std::filesystem::create_directory(std::filesystem::path(pattern) / "lib");
    return pattern;
  }

  std::filesystem::path root_;
  DirectoryIncludeSource includes_;
};

}  // namespace quorvane::testing
