/*
 * Validates the headers in stages, each check making sure that the bytes read by the next ones lie
 * in the file, and throws LoadError at the first failure. The result points into the caller's
 * buffer instead of copying, so that buffer must outlive it. MappedImage relies on these checks:
 * it copies headers and sections without testing their ranges again.
 */
#include "winload/loader/pe_headers.h"

#include <cstring>
#include <string>

#include "winload/loader/load_error.h"
#include "winload/loader/win32_types.h"
#include "winload/observed/faults.h"

namespace winload {

namespace {

// The reason is built before the call even when the condition holds, so it may use only fields
// already known to lie in the file.
void require(bool condition, const std::string& reason) {
  if (!condition) throw LoadError(reason);
}

// The 64-bit parameters and the subtraction prevent wrapping: offset 0xFFFFFFF0 with size 0x20
// would wrap to 0x10 in 32 bits and seem to fit.
bool fits(std::uint64_t offset, std::uint64_t size, std::uint64_t limit) {
  return offset <= limit && size <= limit - offset;
}

void checkSections(const pe::NtHeaders32& nt, std::span<const pe::SectionHeader> sections,
                   std::size_t fileSize) {
  for (const pe::SectionHeader& section : sections) {
    // A name of eight characters has no terminating zero, hence the bounded length.
    const std::string name(section.name, strnlen(section.name, sizeof section.name));
    require(fits(section.pointerToRawData, section.sizeOfRawData, fileSize),
            "section " + name + " runs past the end of the file");
    // Must choose the size as MappedImage does, or the range checked here would differ from the
    // one filled and protected there.
    const std::uint32_t virtualSize =
        section.virtualSize != 0 ? section.virtualSize : section.sizeOfRawData;
    // Starting after the headers keeps a section's data from overwriting them in the image.
    require(section.virtualAddress >= nt.optional.sizeOfHeaders &&
                fits(section.virtualAddress, virtualSize, nt.optional.sizeOfImage),
            "section " + name + " lies outside the image");
    // Page protection is set per section, and mprotect accepts only page-aligned addresses.
    require(section.virtualAddress % pageSize == 0,
            "section " + name + " does not start on a page");
  }
}

}  // namespace

CheckedHeaders checkHeaders(std::span<const std::uint8_t> file) {
  require(file.size() >= sizeof(pe::DosHeader), "too short for an MZ header");
  const auto* dos = reinterpret_cast<const pe::DosHeader*>(file.data());
  require(dos->magic == pe::dosMagic, "not an MZ executable");
  // The offset is signed, so it is tested before the cast. Only the first 24 + 28 = 52 bytes are
  // required at this point, enough for the signature, the file header and the magic, so a file of
  // another kind gets a fitting message.
  require(dos->peHeaderOffset > 0 &&
              fits(static_cast<std::uint32_t>(dos->peHeaderOffset),
                   offsetof(pe::NtHeaders32, optional) + offsetof(pe::OptionalHeader32, imageBase),
                   file.size()),
          "the PE header lies outside the file");
  const auto* nt = reinterpret_cast<const pe::NtHeaders32*>(file.data() + dos->peHeaderOffset);
  require(nt->signature == pe::peSignature, "no PE signature");
  require(nt->file.machine == pe::machineI386,
          "machine " + hexText(nt->file.machine) + " is not i386 (0x14C)");
  require(nt->optional.magic == pe::optionalMagicPe32,
          "optional header magic " + hexText(nt->optional.magic) + " is not PE32 (0x10B)");
  // From here on all 248 bytes of NtHeaders32 may be read, including the data directories.
  require(nt->file.sizeOfOptionalHeader >= sizeof(pe::OptionalHeader32) &&
              fits(static_cast<std::uint32_t>(dos->peHeaderOffset), sizeof(pe::NtHeaders32),
                   file.size()),
          "the optional header is too short for its data directories");
  require((nt->file.characteristics & pe::fileExecutableImage) != 0, "not an executable image");
  require((nt->file.characteristics & pe::fileDll) != 0, "not a DLL (an executable program)");
  require((nt->file.characteristics & pe::fileRelocsStripped) == 0 &&
              nt->optional.directories[pe::baseRelocationDirectory].size != 0,
          "its base relocations are stripped, so it cannot be moved from its preferred base");
  // The TLS directory has index 9, so at least 10 entries must be declared.
  require(nt->optional.numberOfRvaAndSizes >= pe::tlsDirectory + 1, "too few data directories");
  require(nt->optional.sectionAlignment == pageSize,
          "section alignment " + hexText(nt->optional.sectionAlignment) + " is not the page size");
  // The header copy reads sizeOfHeaders bytes from the file and writes them to the image, so both
  // limits apply.
  require(nt->optional.sizeOfHeaders <= nt->optional.sizeOfImage &&
              nt->optional.sizeOfHeaders <= file.size(),
          "the headers do not fit the image");

  const std::size_t sectionTable = static_cast<std::size_t>(dos->peHeaderOffset) +
                                   offsetof(pe::NtHeaders32, optional) +
                                   nt->file.sizeOfOptionalHeader;
  require(fits(sectionTable, nt->file.numberOfSections * sizeof(pe::SectionHeader), file.size()),
          "the section table runs past the end of the file");
  const std::span<const pe::SectionHeader> sections(
      reinterpret_cast<const pe::SectionHeader*>(file.data() + sectionTable),
      nt->file.numberOfSections);
  checkSections(*nt, sections, file.size());
  return {nt, sections};
}

}  // namespace winload
