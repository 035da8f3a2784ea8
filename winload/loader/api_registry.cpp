/*
 * Keeps pointers to the callers' ApiEntry tables in a map, next to a list of distinct module
 * names. Nothing is copied, so a registered table must stay in place for as long as lookups or
 * import stubs use it. No lock is taken here.
 */
#include "winload/loader/api_registry.h"

#include <strings.h>

#include <cctype>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace winload {

namespace {

// Keyed by the DLL's name in lower case, "!", and the function's name.
std::unordered_map<std::string, ApiEntry*>& registry() {
  static std::unordered_map<std::string, ApiEntry*> entries;
  return entries;
}

std::string keyOf(std::string_view dll, std::string_view name) {
  std::string key;
  key.reserve(dll.size() + 1 + name.size());
  // tolower is undefined for negative values, hence the cast. "KERNEL32.dll" and "Sleep" give
  // "kernel32.dll!Sleep".
  for (char c : dll) key.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  key.push_back('!');
  key.append(name);
  return key;
}

std::vector<const char*>& modules() {
  static std::vector<const char*> names;
  return names;
}

bool sameModuleName(std::string_view a, std::string_view b) {
  // Comparing the sizes first keeps strncasecmp within both views, which need not be terminated.
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

void registerApis(std::span<ApiEntry> table) {
  for (ApiEntry& entry : table) {
    // The first registration of a name wins; a later duplicate is skipped and leaves the module
    // list alone.
    if (!registry().emplace(keyOf(entry.dll, entry.name), &entry).second) continue;
    bool known = false;
    for (const char* module : modules()) known = known || sameModuleName(module, entry.dll);
    if (!known) modules().push_back(entry.dll);
  }
}

ApiEntry* findApi(std::string_view dll, std::string_view name) {
  const auto found = registry().find(keyOf(dll, name));
  return found == registry().end() ? nullptr : found->second;
}

// The span points into the vector, so a later registration that adds a module can invalidate it.
std::span<const char* const> builtInModules() { return modules(); }

}  // namespace winload
