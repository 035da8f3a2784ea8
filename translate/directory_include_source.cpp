#include "translate/directory_include_source.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>

namespace quorvane {

std::optional<std::string> DirectoryIncludeSource::read(std::string_view name) {
  std::string path = directory_;
  path.push_back('/');
  for (char byte : name) path.push_back(byte == '\\' ? '/' : byte);

  struct stat status;
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                             &std::fclose);
  if (file == nullptr) return std::nullopt;
  std::string bytes;
  char chunk[65536];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) bytes.append(chunk, got);
  return bytes;
}

}  // namespace quorvane
