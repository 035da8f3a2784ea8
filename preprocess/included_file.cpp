#include "preprocess/included_file.h"

#include "preprocess/include_name.h"
#include "preprocess/text_mode.h"

namespace quorvane {

std::optional<std::string> readIncludedFile(std::string_view name, Preprocessing& preprocessing) {
  if (preprocessing.includesLeft <= 0 || !isSafeIncludeName(name)) return std::nullopt;
  const std::optional<std::string> bytes = preprocessing.includes.read(name);
  if (!bytes) return std::nullopt;
  --preprocessing.includesLeft;
  return fromTextMode(*bytes);
}

}  // namespace quorvane
