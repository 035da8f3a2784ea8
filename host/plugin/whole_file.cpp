#include "host/plugin/whole_file.h"

#include <cstdio>

namespace quorvane {

// Reads a file into a string in 64 KiB chunks, or replaces a file's content with a string, closing
// the file before either function returns.
bool readWholeFile(const std::string& nativePath, std::string& bytes) {
  std::FILE* file = std::fopen(nativePath.c_str(), "rb");
  if (file == nullptr) return false;
  bool complete = true;
  try {
    bytes.clear();
    char chunk[65536];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
  } catch (...) {
    // Growing the string can throw; catching it here lets fclose run and turns the exception into
    // false.
    complete = false;
  }
  std::fclose(file);
  return complete;
}

bool writeWholeFile(const std::string& nativePath, std::string_view bytes) {
  std::FILE* file = std::fopen(nativePath.c_str(), "wb");
  if (file == nullptr) return false;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  return true;
}

}  // namespace quorvane
