// Where #include finds its files. The preprocessor asks for a name; each
// front end decides what a name means: the plug-in reads files in its own
// folder, the command-line tool in a directory of the user's choosing, tests
// in memory or in a temporary directory.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvane {

class IncludeSource {
 public:
  virtual ~IncludeSource() = default;

  // The file's bytes exactly as stored, or nothing when there is no such
  // file or it cannot be read. `name` has passed isSafeIncludeName: it is
  // relative and stays below the source's directory; "\" and "/" both
  // separate directories. An exception ends the translation with its
  // failure text.
  virtual std::optional<std::string> read(std::string_view name) = 0;
};

// A source that has no files at all.
class NoIncludes final : public IncludeSource {
 public:
  std::optional<std::string> read(std::string_view) override { return std::nullopt; }
};

}  // namespace quorvane
