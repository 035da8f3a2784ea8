#include "preprocess/included_file.h"

#include "preprocess/include_name.h"
#include "preprocess/text_mode.h"

namespace quorvane {

std::optional<std::string> readIncludedFile(std::string_view name, Preprocessing& preprocessing) {
  if (preprocessing.includesLeft <= 0 || !isSafeIncludeName(name)) return std::nullopt;
  WorkBudget& budget = preprocessing.budget;
  IncludeLookup lookup = preprocessing.includes.read(name, budget.bounds().includeFileBytes);
  if (lookup.status != IncludeLookup::Status::Found) return std::nullopt;
  if (lookup.bytes.size() > budget.bounds().includeFileBytes) return std::nullopt;
  --preprocessing.includesLeft;
  budget.chargeScan(lookup.bytes.size());
  return fromTextMode(lookup.bytes);
}

}  // namespace quorvane
