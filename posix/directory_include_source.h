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
  // letters (the first match in byte order); "." stays where it is. Only a
  // regular file is read; a name whose links lead out of the directory is
  // refused.
  //
  // The walk cannot be raced out of the directory: it opens the directory,
  // then each component from the directory handle of the one before,
  // without following a link; a link is read and its target walked the same
  // way, from the handles already open, so no rename or swap of a
  // component between two steps leads anywhere the walk did not check. Only
  // directories on the way are listed, each through its own handle.
  IncludeLookup read(std::string_view name, std::size_t maxBytes, WorkBudget& budget) override;

 private:
  std::string directory_;
};

}  // namespace quorvane
