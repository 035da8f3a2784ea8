#include "winload/loader/api_registry.h"

#include <strings.h>

#include <cstring>
#include <vector>

namespace winload {

namespace {

std::vector<ApiEntry*>& registry() {
  static std::vector<ApiEntry*> entries;
  return entries;
}

std::vector<const char*>& modules() {
  static std::vector<const char*> names;
  return names;
}

bool sameModuleName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

void registerApis(std::span<ApiEntry> table) {
  for (ApiEntry& entry : table) {
    if (findApi(entry.dll, entry.name) != nullptr) continue;
    bool known = false;
    for (const char* module : modules()) known = known || sameModuleName(module, entry.dll);
    if (!known) modules().push_back(entry.dll);
    registry().push_back(&entry);
  }
}

ApiEntry* findApi(std::string_view dll, std::string_view name) {
  for (ApiEntry* entry : registry()) {
    if (sameModuleName(entry->dll, dll) && name == entry->name) return entry;
  }
  return nullptr;
}

std::span<const char* const> builtInModules() { return modules(); }

}  // namespace winload
