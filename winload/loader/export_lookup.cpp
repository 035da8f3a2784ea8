/*
 * Resolves an exported name to an address inside the mapped image, or to one of the loader's own
 * implementations when the export is a forwarder. Offsets read from the file are checked against
 * the image before use, and a failed check gives 0, the same answer as a missing name.
 */
#include "winload/loader/export_lookup.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "winload/loader/api_registry.h"
#include "winload/loader/win32_types.h"

namespace winload {

namespace {

// "KERNEL32.Function" names a function of another DLL.
std::uint32_t followForwarder(std::string_view forwarder) {
  const std::size_t dot = forwarder.find('.');
  if (dot == std::string_view::npos) return 0;
  // Forwarders leave out the extension that registry names carry: "KERNEL32.Sleep" is looked up as
  // "KERNEL32.dll" and "Sleep". Only registered implementations are searched, not other loaded
  // DLLs.
  const std::string dll = std::string(forwarder.substr(0, dot)) + ".dll";
  const ApiEntry* entry = findApi(dll, forwarder.substr(dot + 1));
  return entry == nullptr ? 0 : addressOf(entry->address);
}

// strcmp's order: bytes compared as unsigned.
int compareBytes(std::string_view name, const char* exported) {
  const std::size_t length = std::strlen(exported);
  const int common = std::memcmp(name.data(), exported, std::min(name.size(), length));
  if (common != 0) return common;
  // With equal common bytes the shorter name sorts first, so "Get" comes before "GetX".
  return name.size() < length ? -1 : name.size() > length ? 1 : 0;
}

}  // namespace

std::uint32_t findExport(const MappedImage& image, std::string_view name) {
  const pe::DataDirectory& table = image.directory(pe::exportDirectory);
  if (table.size < sizeof(pe::ExportDirectory) || !image.contains(table.rva, table.size)) return 0;
  const auto* directory = image.at<const pe::ExportDirectory>(table.rva);
  if (!image.contains(directory->addressOfNames, 4 * directory->numberOfNames) ||
      !image.contains(directory->addressOfNameOrdinals, 2 * directory->numberOfNames) ||
      !image.contains(directory->addressOfFunctions, 4 * directory->numberOfFunctions)) {
    return 0;
  }
  // Names and ordinals run in parallel: if names[2] matches and ordinals[2] is 5, the export is
  // functions[5]. These ordinals are plain indexes, without the directory's ordinal base added.
  const auto* names = image.at<const std::uint32_t>(directory->addressOfNames);
  const auto* ordinals = image.at<const std::uint16_t>(directory->addressOfNameOrdinals);
  const auto* functions = image.at<const std::uint32_t>(directory->addressOfFunctions);
  // Windows binary-searches the names, which the linker sorts by their
  // bytes: a table out of order loses names here as it does there.
  std::uint32_t low = 0;
  // The range still to search is [low, high). Setting high to middle, not middle - 1, keeps the
  // unsigned value from wrapping at 0.
  std::uint32_t high = directory->numberOfNames;
  while (low < high) {
    const std::uint32_t middle = low + (high - low) / 2;
    const char* exported = image.stringAt(names[middle]);
    if (exported == nullptr) return 0;
    const int order = compareBytes(name, exported);
    if (order < 0) {
      high = middle;
    } else if (order > 0) {
      low = middle + 1;
    } else {
      if (ordinals[middle] >= directory->numberOfFunctions) return 0;
      const std::uint32_t rva = functions[ordinals[middle]];
      // An address inside the export directory itself is not code or data but the text of a
      // forwarder.
      if (rva >= table.rva && rva < table.rva + table.size) {
        const char* forwarder = image.stringAt(rva);
        return forwarder == nullptr ? 0 : followForwarder(forwarder);
      }
      return image.contains(rva, 1) ? image.base() + rva : 0;
    }
  }
  return 0;
}

}  // namespace winload
