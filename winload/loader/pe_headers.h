// Checks a file's headers as Windows does before it maps anything: an "MZ"
// file with a PE header, for i386, in the PE32 format, marked as an
// executable image and a DLL, movable (its base relocations kept), with
// sections that lie inside the file and the image.
#pragma once

#include <cstdint>
#include <span>

#include "winload/loader/pe_format.h"

namespace winload {

struct CheckedHeaders {
  const pe::NtHeaders32* nt = nullptr;
  std::span<const pe::SectionHeader> sections;
};

// Throws LoadError with the reason when the file is not a DLL the loader can
// map.
CheckedHeaders checkHeaders(std::span<const std::uint8_t> file);

}  // namespace winload
