// #include from a directory of the local file system, for front ends that
// run outside the host (the command-line tool, tests, other programs).
#pragma once

#include <string>

#include "base/include_source.h"

namespace quorvane {

class DirectoryIncludeSource final : public IncludeSource {
 public:
  explicit DirectoryIncludeSource(std::string directory) : directory_(std::move(directory)) {}

  // The file `name` below the directory; "\" and "/" both separate. A
  // directory or anything else that is not a file counts as missing.
  std::optional<std::string> read(std::string_view name) override;

 private:
  std::string directory_;
};

}  // namespace quorvane
