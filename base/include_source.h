// Where #include finds its files. The preprocessor asks for a name; each
// front end decides what a name means: the plug-in reads files in its own
// folder, the command-line tool in a directory of the user's choosing, tests
// in memory or in a temporary directory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/work_budget.h"

namespace quorvane {

// What a source found for a name.
struct IncludeLookup {
  enum class Status {
    Found,       // `bytes` holds the file
    Missing,     // no such file
    NotAFile,    // a directory, device, pipe or socket: never read
    TooLarge,    // larger than the bound on included files
    Refused,     // the name resolves outside the source's directory
    Unreadable,  // it exists but could not be read
  };
  Status status = Status::Missing;
  std::string bytes;
  // Where the source looked, for messages: a path, or empty.
  std::string location;
};

class IncludeSource {
 public:
  virtual ~IncludeSource() = default;

  // The file's bytes exactly as stored. `name` has passed isSafeIncludeName:
  // it is relative and has no ".." component; "\" and "/" both separate
  // directories. A source reads only regular files, never blocks, and reads
  // at most `maxBytes` + 1 bytes of a file: a larger one is TooLarge. The
  // lookup itself is charged by the caller; a source charges `budget` for
  // any further work that grows with what it finds, such as each entry of a
  // directory it lists (WorkBudget::directoryEntryCost). An exception ends
  // the translation with its failure text.
  virtual IncludeLookup read(std::string_view name, std::size_t maxBytes, WorkBudget& budget) = 0;
};

// A source that has no files at all.
class NoIncludes final : public IncludeSource {
 public:
  IncludeLookup read(std::string_view, std::size_t, WorkBudget&) override { return {}; }
};

}  // namespace quorvane
