/*
 * Forwards each lookup to the platform with the stored directory, so the size limit is applied
 * there.
 */
#include "host/plugin/library_include_source.h"

#include "host/plugin/platform.h"

namespace quorvane {

IncludeLookup LibraryIncludeSource::read(std::string_view name, std::size_t maxBytes,
                                         WorkBudget& /*budget*/) {
  return platform::readIncludeFile(directory_, name, maxBytes);
}

}  // namespace quorvane
