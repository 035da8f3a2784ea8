// The playground's library files, held in memory: the #include source of a
// translation in the browser. A name is found as the command-line tool's
// directory source finds it on disk, as the host's file system would.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/include_source.h"

namespace quorvane::playground {

class LibraryFiles final : public IncludeSource {
 public:
  // Adds a file; "\" and "/" in `name` separate folders, and the folders
  // exist as long as a file lies in them. A name used twice keeps the
  // later bytes; a name without a component adds nothing.
  void add(std::string_view name, std::string bytes);

  // Each component of `name` is the exact entry, else the entry without
  // the component's trailing dots and spaces, else the entry equal to that
  // ignoring the case of ASCII letters (the first in byte order); "." stays
  // in the folder. A folder is NotAFile. `location` is the path found, with
  // "/" between its components, or else the name as asked for.
  IncludeLookup read(std::string_view name, std::size_t maxBytes, WorkBudget& budget) override;

 private:
  struct File {
    std::string path;  // components joined by "/", none empty
    std::string bytes;
  };

  // The entries directly in `folder` ("" for the top), each once.
  std::vector<std::string_view> entriesIn(std::string_view folder) const;
  std::optional<std::string> entryNamed(std::string_view folder, std::string_view component) const;
  const File* fileAt(std::string_view path) const;

  std::vector<File> files_;
};

}  // namespace quorvane::playground
