// FindResource's walk of a mapped image's resource directory: type, then
// name, then the first language.
#pragma once

#include <cstdint>
#include <span>

#include "winload/mapped_image.h"
#include "winload/win32_types.h"

namespace winload {

// A type or name as Win32 passes it: a value up to 0xFFFF is an integer id
// (MAKEINTRESOURCE); anything else points at a zero-terminated name, where
// "#109" also means the id 109.
using ResourceKey = std::uint32_t;

struct FoundResource {
  std::span<const std::uint8_t> bytes;
  DWORD error = 0;  // ERROR_RESOURCE_TYPE_NOT_FOUND or _NAME_NOT_FOUND
};

FoundResource findResource(const MappedImage& image, ResourceKey type, ResourceKey name);

}  // namespace winload
