// #include from a directory of the local file system, for front ends that
// run outside the host (the command-line tool, tests, other programs).
#pragma once

#include <string>

#include "base/include_source.h"

namespace quorvane {

class DirectoryIncludeSource final : public IncludeSource {
 public:
  explicit DirectoryIncludeSource(std::string directory) : directory_(std::move(directory)) {}

  // The file `name` below the directory; "\" and "/" both separate. Each
  // component is found as on the host's file system: the exact name, else
  // without trailing dots and spaces, else ignoring the case of ASCII
  // letters (the first match in byte order). Only a regular file is read; a
  // name whose links lead out of the directory is refused.
  IncludeLookup read(std::string_view name, std::size_t maxBytes) override;

 private:
  std::string directory_;
};

}  // namespace quorvane
