#include "translate/statements/host_functions.h"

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

// The functions in an open-addressed table keyed by a name's length and its
// first and last bytes: a lookup at a "(" of code costs a hash and, mostly,
// one comparison.
constexpr std::size_t slots = 128;

std::size_t slotOf(std::string_view name) {
  return (name.size() * 37 + static_cast<unsigned char>(name.front()) * 11 +
          static_cast<unsigned char>(name.back())) %
         slots;
}

const std::array<const HostFunction*, slots>& table() {
  static const std::array<const HostFunction*, slots> built = [] {
    std::array<const HostFunction*, slots> entries{};
    for (const HostFunction& function : hostFunctions) {
      std::size_t slot = slotOf(function.name);
      while (entries[slot] != nullptr) slot = (slot + 1) % slots;
      entries[slot] = &function;
    }
    return entries;
  }();
  return built;
}

const HostFunction* find(std::string_view name) {
  if (name.empty()) return nullptr;
  const std::array<const HostFunction*, slots>& entries = table();
  for (std::size_t slot = slotOf(name); entries[slot] != nullptr; slot = (slot + 1) % slots) {
    if (entries[slot]->name == name) return entries[slot];
  }
  return nullptr;
}

}  // namespace

const HostFunction* hostFunctionBefore(std::string_view text, std::size_t end) {
  // Every name ends in a lower-case letter or a digit: most "(" of code
  // are told apart by that one byte.
  if (end == 0) return nullptr;
  const char last = text[end - 1];
  if (!((last >= 'a' && last <= 'z') || (last >= '0' && last <= '9'))) return nullptr;
  std::size_t begin = end;
  while (begin > 0 && end - begin <= longestName && isWordByte(text[begin - 1])) --begin;
  if (begin == end || end - begin > longestName) return nullptr;
  if (begin > 0 && isWordByte(text[begin - 1])) return nullptr;
  return find(text.substr(begin, end - begin));
}

bool isHostFunction(std::string_view name) { return find(name) != nullptr; }

}  // namespace quorvane
