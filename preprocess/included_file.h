// Reading the file that an #include names.
#pragma once

#include <string>
#include <string_view>

#include "preprocess/preprocessing.h"

namespace quorvane {

struct IncludedFile {
  enum class Outcome {
    Read,          // `text` holds the file
    NameRefused,   // the name could leave the directory or names a device
    LimitReached,  // the translation may include no more files
    NotRead,       // the source has no such file, or none it may read: `status`
  };
  Outcome outcome = Outcome::NotRead;
  IncludeLookup::Status status = IncludeLookup::Status::Missing;
  // As text: CR LF became LF, a Ctrl-Z or a zero byte ended it.
  std::string text;
  std::string location;
};

// The file `name`; each file read counts against the translation's bounds.
IncludedFile readIncludedFile(std::string_view name, Preprocessing& preprocessing);

}  // namespace quorvane
