/*
 * Finds a resource in a mapped image by walking the three directory levels below its resource
 * table. findResource turns each Win32 key into a Key, asks ResourceTree for the matching entry
 * and steps down through subdirectory. Offsets inside the tree count from the start of the table,
 * whereas the data entry at the leaf holds an RVA of the whole image. The bytes returned are a
 * view into the image, not a copy, so they last only as long as the mapping.
 */
#include "winload/loader/resource_lookup.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace winload {

namespace {

struct Key {
  bool isId = true;
  std::uint16_t id = 0;
  std::string name;  // upper case, as Windows compares names
};

Key keyOf(ResourceKey key) {
  if (key <= 0xFFFF) return {true, static_cast<std::uint16_t>(key), {}};
  std::string text = pointerAt<const char>(key);
  // "#109" is parsed from its second character and gives id 109; a lone "#" stays a name.
  if (text.size() > 1 && text[0] == '#') {
    return {true, static_cast<std::uint16_t>(std::strtoul(text.c_str() + 1, nullptr, 10)), {}};
  }
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return {false, 0, text};
}

class ResourceTree {
 public:
  explicit ResourceTree(const MappedImage& image) : image_(image) {
    const pe::DataDirectory& table = image.directory(pe::resourceDirectory);
    // An absent table, or one that reaches outside the image, leaves size_ at 0, which valid()
    // reports as no resources.
    if (table.size != 0 && image.contains(table.rva, table.size)) {
      rva_ = table.rva;
      size_ = table.size;
    }
  }

  bool valid() const { return size_ != 0; }

  // The entry of the directory at `offset` that matches the key (or the
  // first entry for a null key); 0 when there is none.
  const pe::ResourceDirectoryEntry* find(std::uint32_t offset, const Key* key) const {
    if (!inside(offset, sizeof(pe::ResourceDirectory))) return nullptr;
    const auto* directory = image_.at<const pe::ResourceDirectory>(rva_ + offset);
    const std::uint32_t count = directory->numberOfNamedEntries + directory->numberOfIdEntries;
    if (!inside(offset + sizeof *directory, count * sizeof(pe::ResourceDirectoryEntry)))
      return nullptr;
    const auto* entries = reinterpret_cast<const pe::ResourceDirectoryEntry*>(directory + 1);
    for (std::uint32_t i = 0; i < count; ++i) {
      if (key == nullptr || matches(entries[i], *key)) return &entries[i];
    }
    return nullptr;
  }

  std::span<const std::uint8_t> data(const pe::ResourceDirectoryEntry& entry) const {
    // The high bit marks an offset that leads to another directory, so such an entry has no data
    // of its own.
    if ((entry.offsetToData & pe::resourceHighBit) != 0 ||
        !inside(entry.offsetToData, sizeof(pe::ResourceDataEntry))) {
      return {};
    }
    const auto* data = image_.at<const pe::ResourceDataEntry>(rva_ + entry.offsetToData);
    if (!image_.contains(data->dataRva, data->size)) return {};
    return {image_.at<const std::uint8_t>(data->dataRva), data->size};
  }

 private:
  bool inside(std::uint32_t offset, std::uint32_t size) const {
    // Subtracting avoids a sum that could wrap: with size_ 100, offset 96 and size 8, the test is
    // 8 <= 4 and fails.
    return offset <= size_ && size <= size_ - offset;
  }

  bool matches(const pe::ResourceDirectoryEntry& entry, const Key& key) const {
    const bool named = (entry.nameOrId & pe::resourceHighBit) != 0;
    if (key.isId) return !named && (entry.nameOrId & 0xFFFF) == key.id;
    if (!named) return false;
    const std::uint32_t offset = entry.nameOrId & ~pe::resourceHighBit;
    if (!inside(offset, 2)) return false;
    // A stored name is a 16-bit length followed by that many UTF-16 units with no terminator,
    // hence 2 * length bytes.
    const std::uint16_t length = *image_.at<const std::uint16_t>(rva_ + offset);
    if (length != key.name.size() || !inside(offset + 2, 2u * length)) return false;
    const auto* name = image_.at<const std::uint16_t>(rva_ + offset + 2);
    for (std::uint16_t i = 0; i < length; ++i) {
      const std::uint16_t c = name[i];
      // Units from 128 up are compared as they are with one byte of the key, so a unit above 0xFF
      // matches nothing.
      const std::uint16_t upper = c < 128 ? static_cast<std::uint16_t>(std::toupper(c)) : c;
      if (upper != static_cast<unsigned char>(key.name[i])) return false;
    }
    return true;
  }

  const MappedImage& image_;
  std::uint32_t rva_ = 0;
  std::uint32_t size_ = 0;
};

std::uint32_t subdirectory(const pe::ResourceDirectoryEntry* entry) {
  // Offset 0 is the root directory, so "none" needs another value; a masked offset has its high
  // bit clear and cannot equal 0xFFFFFFFF.
  if (entry == nullptr || (entry->offsetToData & pe::resourceHighBit) == 0) return 0xFFFFFFFF;
  return entry->offsetToData & ~pe::resourceHighBit;
}

}  // namespace

FoundResource findResource(const MappedImage& image, ResourceKey type, ResourceKey name) {
  const ResourceTree tree(image);
  if (!tree.valid()) return {{}, FoundResource::Missing::type};
  const Key typeKey = keyOf(type);
  const std::uint32_t names = subdirectory(tree.find(0, &typeKey));
  if (names == 0xFFFFFFFF) return {{}, FoundResource::Missing::type};
  const Key nameKey = keyOf(name);
  const std::uint32_t languages = subdirectory(tree.find(names, &nameKey));
  if (languages == 0xFFFFFFFF) return {{}, FoundResource::Missing::name};
  const pe::ResourceDirectoryEntry* language = tree.find(languages, nullptr);
  if (language == nullptr) return {{}, FoundResource::Missing::name};
  const std::span<const std::uint8_t> bytes = tree.data(*language);
  if (bytes.empty()) return {{}, FoundResource::Missing::name};
  return {bytes, FoundResource::Missing::nothing};
}

}  // namespace winload
