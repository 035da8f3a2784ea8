#include "preprocess/include_reader.h"

#ifndef _WIN32
#include <filesystem>
#include <system_error>

#include "host/platform_standin.h"
#endif

#include "host/platform.h"
#include "host/shared_settings.h"
#include "preprocess/include_name.h"
#include "preprocess/text_mode.h"

namespace quorvane {

std::optional<std::string> readIncludedFile(std::string_view name, IncludeBudget& budget) {
  if (budget.remaining <= 0 || !isSafeIncludeName(name)) return std::nullopt;

  std::string path = libraryDirectory.get();
  path.append("\\").append(name);
#ifndef _WIN32
  // Windows cannot open a directory as a file, so there `#include sub`
  // vanishes; the stand-in would open it and read nothing. Refused here so
  // that both builds give the same text.
  std::error_code error;
  if (std::filesystem::is_directory(platform::standin::hostPath(path), error)) return std::nullopt;
#endif
  std::string bytes;
  if (!platform::readFile(path, bytes)) return std::nullopt;
  --budget.remaining;
  return fromTextMode(bytes);
}

}  // namespace quorvane
