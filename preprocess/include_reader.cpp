/*
 * Checks the budget and the name before touching the disk, so a refused include costs no file
 * access.
 */
#include "preprocess/include_reader.h"

#include "host/platform.h"
#include "host/shared_settings.h"
#include "preprocess/include_name.h"
#include "preprocess/text_mode.h"

namespace quorvane {

std::optional<std::string> readIncludedFile(std::string_view name, IncludeBudget& budget) {
  if (budget.remaining <= 0 || !isSafeIncludeName(name)) return std::nullopt;

  std::string path = libraryDirectory.get();
  path.append("\\").append(name);
  std::string bytes;
  if (!platform::readFile(path, bytes)) return std::nullopt;
  // A failed open has returned above and takes nothing from the budget.
  --budget.remaining;
  return fromTextMode(bytes);
}

}  // namespace quorvane
