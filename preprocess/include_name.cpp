#include "preprocess/include_name.h"

namespace quorvane {

namespace {
bool isSeparator(char byte) { return byte == '\\' || byte == '/'; }
}  // namespace

bool isSafeIncludeName(std::string_view name) {
  if (!name.empty() && isSeparator(name.front())) return false;
  if (name.find(':') != std::string_view::npos) return false;
  if (name.find('\0') != std::string_view::npos) return false;

  std::size_t componentStart = 0;
  for (std::size_t i = 0; i <= name.size(); ++i) {
    if (i < name.size() && !isSeparator(name[i])) continue;
    if (name.substr(componentStart, i - componentStart) == "..") return false;
    componentStart = i + 1;
  }
  return true;
}

}  // namespace quorvane
