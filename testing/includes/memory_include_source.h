// #include from files held in memory, for tests, benchmarks and fuzz targets
// that need no directory. It records every name asked for, so that a test
// can see what a translation tried to read and in which order.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/include_source.h"

namespace quorvane::testing {

class MemoryIncludeSource final : public IncludeSource {
 public:
  explicit MemoryIncludeSource(const std::map<std::string, std::string>& files = {})
      : files_(files.begin(), files.end()) {}

  // The file stored under exactly `name`; Missing when there is none,
  // TooLarge when it holds more than `maxBytes`.
  IncludeLookup read(std::string_view name, std::size_t maxBytes, WorkBudget& budget) override;

  // Every name read asked for, found or not, in order.
  const std::vector<std::string>& namesRead() const { return namesRead_; }

 private:
  std::map<std::string, std::string, std::less<>> files_;
  std::vector<std::string> namesRead_;
};

}  // namespace quorvane::testing
