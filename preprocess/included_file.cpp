/*
 * Turns an include name into text, stopping at the first step that fails: the name, the files
 * left, then the lookup, whose status tells the caller why.
 */
#include "preprocess/included_file.h"

#include "preprocess/include_name.h"
#include "preprocess/text_mode.h"

namespace quorvane {

IncludedFile readIncludedFile(std::string_view name, Preprocessing& preprocessing) {
  IncludedFile file;
  if (!isSafeIncludeName(name)) {
    file.outcome = IncludedFile::Outcome::NameRefused;
    return file;
  }
  if (preprocessing.includesLeft <= 0) {
    file.outcome = IncludedFile::Outcome::LimitReached;
    return file;
  }
  WorkBudget& budget = preprocessing.budget;
  // Found or not, the lookup costs its system calls.
  budget.chargeScan(WorkBudget::lookupCost);
  IncludeLookup lookup =
      preprocessing.includes.read(name, budget.bounds().includeFileBytes, budget);
  file.location = std::move(lookup.location);
  file.status = lookup.status;
  // The size is tested here as well, whatever the source did with the bound it was given; a file
  // of exactly that size passes.
  if (lookup.status == IncludeLookup::Status::Found &&
      lookup.bytes.size() > budget.bounds().includeFileBytes) {
    file.status = IncludeLookup::Status::TooLarge;
  }
  if (file.status != IncludeLookup::Status::Found) return file;
  // Only a file that was found and fits uses up an include.
  --preprocessing.includesLeft;
  budget.chargeScan(lookup.bytes.size());
  file.outcome = IncludedFile::Outcome::Read;
  file.text = fromTextMode(lookup.bytes);
  return file;
}

}  // namespace quorvane
