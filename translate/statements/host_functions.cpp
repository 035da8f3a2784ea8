#include "translate/statements/host_functions.h"

#include <algorithm>
#include <array>

namespace quorvane {

namespace {

// clang-format off
constexpr HostFunction hostFunctions[] = {
    {"abs", 1},      {"acos", 1},     {"above", 2},    {"asin", 1},    {"assign", 2},
    {"atan", 1},     {"atan2", 2},    {"band", 2},     {"below", 2},   {"bnot", 1},
    {"bor", 2},      {"ceil", 1},     {"cos", 1},      {"equal", 2},   {"exec2", 2},
    {"exec3", 3},    {"exp", 1},      {"floor", 1},    {"gmegabuf", 1}, {"if", 3},
    {"invsqrt", 1},  {"log", 1},      {"log10", 1},    {"loop", 2},    {"max", 2},
    {"megabuf", 1},  {"min", 2},      {"pow", 2},      {"rand", 1},    {"sigmoid", 2},
    {"sign", 1},     {"sin", 1},      {"sqr", 1},      {"sqrt", 1},    {"tan", 1},
    {"while", 1},
};
// clang-format on

constexpr std::size_t longestName = 8;

bool isWordByte(char byte) {
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
         (byte >= '0' && byte <= '9') || byte == '_' || byte == '.';
}

// The functions by the first letter of their names, for a lookup of a few
// comparisons at each "(" of the code.
struct ByFirstLetter {
  std::array<std::array<const HostFunction*, 8>, 26> lists{};
  std::array<int, 26> counts{};
};

const ByFirstLetter& byFirstLetter() {
  static const ByFirstLetter table = [] {
    ByFirstLetter built;
    for (const HostFunction& function : hostFunctions) {
      const auto letter = static_cast<std::size_t>(function.name[0] - 'a');
      built.lists[letter][static_cast<std::size_t>(built.counts[letter]++)] = &function;
    }
    return built;
  }();
  return table;
}

const HostFunction* find(std::string_view name) {
  if (name.empty() || name[0] < 'a' || name[0] > 'z') return nullptr;
  const auto letter = static_cast<std::size_t>(name[0] - 'a');
  const ByFirstLetter& table = byFirstLetter();
  for (int i = 0; i < table.counts[letter]; ++i) {
    const HostFunction* function = table.lists[letter][static_cast<std::size_t>(i)];
    if (function->name == name) return function;
  }
  return nullptr;
}

}  // namespace

const HostFunction* hostFunctionBefore(std::string_view text, std::size_t end) {
  std::size_t begin = end;
  while (begin > 0 && end - begin <= longestName && isWordByte(text[begin - 1])) --begin;
  if (begin == end || end - begin > longestName) return nullptr;
  if (begin > 0 && isWordByte(text[begin - 1])) return nullptr;
  return find(text.substr(begin, end - begin));
}

bool isHostFunction(std::string_view name) { return find(name) != nullptr; }

}  // namespace quorvane
