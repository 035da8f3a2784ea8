#include "preprocess/include_name.h"

#include <string>

#include "base/text_utils.h"

namespace quorvane {

namespace {

// Windows opens these devices whatever folder precedes the name, and with
// any extension: "nul.txt" or "sub\\COM1" is the device, not a file. The
// serial and parallel ports are numbered 1 to 9 and also by the
// superscript digits one, two and three, bytes B9, B2 and B3 in the
// Windows code page.
bool namesADevice(std::string_view component) {
  std::string base(component.substr(0, component.find('.')));
  toLowerAscii(base);
  while (!base.empty() && base.back() == ' ') base.pop_back();
  static constexpr std::string_view devices[] = {"con", "prn", "aux", "nul", "conin$", "conout$"};
  for (std::string_view device : devices) {
    if (base == device) return true;
  }
  const auto isPortNumber = [](char byte) {
    return (byte >= '1' && byte <= '9') || byte == '\xB9' || byte == '\xB2' || byte == '\xB3';
  };
  return base.size() == 4 && (base.starts_with("com") || base.starts_with("lpt")) &&
         isPortNumber(base[3]);
}

}  // namespace

bool isSafeIncludeName(std::string_view name) {
  if (!name.empty() && isPathSeparator(name.front())) return false;
  if (name.find(':') != std::string_view::npos) return false;
  if (name.find('\0') != std::string_view::npos) return false;

  std::size_t componentStart = 0;
  for (std::size_t i = 0; i <= name.size(); ++i) {
    if (i < name.size() && !isPathSeparator(name[i])) continue;
    const std::string_view component = name.substr(componentStart, i - componentStart);
    if (component == ".." || namesADevice(component)) return false;
    componentStart = i + 1;
  }
  return true;
}

}  // namespace quorvane
