/*
 * Serves includes from a map in memory, noting each name before the lookup so that failed ones are
 * recorded too.
 */
#include "testing/includes/memory_include_source.h"

namespace quorvane::testing {

IncludeLookup MemoryIncludeSource::read(std::string_view name, std::size_t maxBytes,
                                        WorkBudget& /*budget*/) {
  namesRead_.emplace_back(name);
  IncludeLookup lookup;
  lookup.location = std::string(name);
  const auto found = files_.find(name);
  if (found == files_.end()) return lookup;
  // A file of exactly maxBytes still passes; a larger one returns its status without bytes.
  if (found->second.size() > maxBytes) {
    lookup.status = IncludeLookup::Status::TooLarge;
    return lookup;
  }
  lookup.status = IncludeLookup::Status::Found;
  lookup.bytes = found->second;
  return lookup;
}

}  // namespace quorvane::testing
