// FindResource's walk of a mapped image's resource directory: type, then
// name, then the first language.
#pragma once

#include <cstdint>
#include <span>

#include "winload/loader/mapped_image.h"
#include "winload/loader/win32_types.h"

namespace winload {

// A type or name as Win32 passes it: a value up to 0xFFFF is an integer id
// (MAKEINTRESOURCE); anything else points at a zero-terminated name, where
// "#109" also means the id 109.
using ResourceKey = std::uint32_t;

struct FoundResource {
  enum class Missing { nothing, type, name };
  std::span<const std::uint8_t> bytes;
  Missing missing = Missing::nothing;  // what FindResource's last error would name
};

FoundResource findResource(const MappedImage& image, ResourceKey type, ResourceKey name);

}  // namespace winload
