/*
 * Gathers the entries of the implementation tables into one list and answers lookups by scanning
 * it. The list is built at first use and kept; it holds pointers, so callers reach the tables' own
 * entries, call counts included.
 */
#include "winload/api_registry.h"

#include <strings.h>

#include <cstring>
#include <vector>

namespace winload {

namespace {

std::vector<ApiEntry*> collect() {
  std::vector<ApiEntry*> entries;
  for (std::span<ApiEntry> table :
       {kernel32FileApis(), kernel32ModuleApis(), kernel32MemoryApis(), kernel32SyncApis(),
        kernel32ObjectApis(), kernel32ThreadApis(), kernel32TlsApis(), kernel32ExceptionApis(),
        kernel32TextApis(), user32DialogApis(), user32MessageBoxApis(), msvcrtStdioApis(),
        msvcrtLowIoApis(), msvcrtHeapApis(), msvcrtStringApis(), msvcrtRuntimeApis(),
        msvcrtJumpApis()}) {
    for (ApiEntry& entry : table) entries.push_back(&entry);
  }
  return entries;
}

const std::vector<ApiEntry*>& registry() {
  static const std::vector<ApiEntry*> entries = collect();
  return entries;
}

bool sameModuleName(std::string_view a, std::string_view b) {
  // The sizes must agree first: strncasecmp, bounded by the length of `a`, would otherwise accept
  // a `b` that merely begins with it.
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

// If two entries match, the one earlier in the order of `collect` wins.
ApiEntry* findApi(std::string_view dll, std::string_view name) {
  for (ApiEntry* entry : registry()) {
    if (sameModuleName(entry->dll, dll) && name == entry->name) return entry;
  }
  return nullptr;
}

std::span<ApiEntry* const> allApis() { return registry(); }

bool isBuiltInModule(std::string_view dll) {
  for (ApiEntry* entry : registry()) {
    if (sameModuleName(entry->dll, dll)) return true;
  }
  return false;
}

}  // namespace winload
