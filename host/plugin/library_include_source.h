// Where the plug-in's #include finds its files: the folder of the plug-in's
// own file, by Win32 path.
#pragma once

#include <string>

#include "base/include_source.h"

namespace quorvane {

class LibraryIncludeSource final : public IncludeSource {
 public:
  // `directory` without a trailing "\".
  explicit LibraryIncludeSource(std::string directory) : directory_(std::move(directory)) {}

  IncludeLookup read(std::string_view name, std::size_t maxBytes, WorkBudget& budget) override;

 private:
  std::string directory_;
};

}  // namespace quorvane
