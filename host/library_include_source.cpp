/*
 * Reads an include by joining the name to directory_, with a failed read becoming nullopt, not
 * empty text.
 */
#include "host/library_include_source.h"

#include "host/platform.h"

namespace quorvane {

std::optional<std::string> LibraryIncludeSource::read(std::string_view name) {
  std::string path = directory_;
  path.append("\\").append(name);
  std::string bytes;
  if (!platform::readFile(path, bytes)) return std::nullopt;
  return bytes;
}

}  // namespace quorvane
