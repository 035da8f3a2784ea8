// GetProcAddress's search of a mapped image's export directory: a binary
// search of its sorted names, as Windows does it.
#pragma once

#include <cstdint>
#include <string_view>

#include "winload/loader/mapped_image.h"

namespace winload {

// The address of the export with this name, or 0. A forwarded export is
// followed into the loader's own implementations.
std::uint32_t findExport(const MappedImage& image, std::string_view name);

}  // namespace winload
