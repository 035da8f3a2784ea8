#include "translate/statements/host_functions.h"

#include <array>
#include <cstdint>

#include "base/text_utils.h"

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

// A name of at most eight bytes as one integer, its first byte lowest:
// names compare as integers, with no call to compare bytes.
constexpr std::uint64_t keyOf(std::string_view name) {
  std::uint64_t key = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    key |= std::uint64_t{static_cast<unsigned char>(name[i])} << (8 * i);
  }
  return key;
}

// The functions in an open-addressed table, built when the program is
// compiled: a lookup at a "(" of code costs a multiplication and, mostly,
// one comparison of integers. The length is compared too, so that a zero
// byte cannot make a longer name equal to a shorter one.
constexpr std::size_t slotBits = 7;
constexpr std::size_t slots = std::size_t{1} << slotBits;

constexpr std::size_t slotOf(std::uint64_t key) {
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> (64 - slotBits));
}

struct Slot {
  std::uint64_t key = 0;
  std::size_t length = 0;
  const HostFunction* function = nullptr;
};

constexpr std::array<Slot, slots> table = [] {
  std::array<Slot, slots> entries{};
  for (const HostFunction& function : hostFunctions) {
    std::size_t slot = slotOf(keyOf(function.name));
    while (entries[slot].function != nullptr) slot = (slot + 1) % slots;
    entries[slot] = Slot{keyOf(function.name), function.name.size(), &function};
  }
  return entries;
}();

const HostFunction* find(std::string_view name) {
  if (name.empty() || name.size() > longestName) return nullptr;
  const std::uint64_t key = keyOf(name);
  for (std::size_t slot = slotOf(key); table[slot].function != nullptr; slot = (slot + 1) % slots) {
    if (table[slot].key == key && table[slot].length == name.size()) return table[slot].function;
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
  while (begin > 0 && end - begin <= longestName && isIdentifierByte(text[begin - 1])) --begin;
  if (begin == end || end - begin > longestName) return nullptr;
  if (begin > 0 && isIdentifierByte(text[begin - 1])) return nullptr;
  return find(text.substr(begin, end - begin));
}

bool isHostFunction(std::string_view name) { return find(name) != nullptr; }

}  // namespace quorvane
