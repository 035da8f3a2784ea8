/*
 * Builds a runnable copy of a DLL in anonymous memory from headers that checkHeaders has already
 * accepted. The constructor picks the base and copies headers and section data into pages that are
 * still writable; applyRelocations then patches addresses in place, and protectSections comes
 * last, because afterwards the headers and read-only sections refuse writes. The accessors read
 * the mapped copy through base_ and ntOffset_, so the file buffer is needed only during
 * construction.
 */
#include "winload/loader/mapped_image.h"

#include <sys/mman.h>

#include <cstring>
#include <string>

#include "winload/loader/load_error.h"
#include "winload/loader/win32_types.h"

namespace winload {

namespace {

// Works because pageSize is a power of two: with 4 KiB pages 0x1001 becomes 0x2000, while 0x1000
// stays.
std::uint32_t roundUpToPage(std::uint32_t value) {
  return (value + pageSize - 1) & ~(pageSize - 1);
}

// Without MAP_FIXED the address is only a hint: an occupied range yields memory elsewhere instead
// of replacing what is there, so the caller must compare the result.
void* reserve(std::uint32_t at, std::uint32_t size) {
  void* hint = reinterpret_cast<void*>(static_cast<std::uintptr_t>(at));
  void* memory = mmap(hint, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return memory == MAP_FAILED ? nullptr : memory;
}

// Memory for the image at the requested base, or, like Windows, at a
// multiple of 64 KiB anywhere except the preferred base: a DLL that only
// works at its preferred base has broken relocations, and the tests are to
// see that.
std::uint32_t mapImageMemory(std::uint32_t requested, std::uint32_t preferred, std::uint32_t size) {
  if (requested != 0) {
    void* memory = reserve(requested, size);
    if (memory == nullptr) throw LoadError("no memory for the image");
    if (addressOf(memory) != requested) {
      munmap(memory, size);
      throw LoadError("the requested base is not free");
    }
    return requested;
  }
  // The slack of two granules pays for rounding up and for one more step past the preferred base.
  // With start 0x10001000 and preferred base 0x10010000, base becomes 0x10020000, and 0x1000 bytes
  // are left over behind the image.
  void* memory = reserve(0, size + 2 * allocationGranularity);
  if (memory == nullptr) throw LoadError("no memory for the image");
  const std::uint32_t start = addressOf(memory);
  std::uint32_t base = (start + allocationGranularity - 1) & ~(allocationGranularity - 1);
  if (base == preferred) base += allocationGranularity;
  // Both ends of the slack are given back, so exactly `size` bytes from base remain and the
  // destructor can release them with one munmap.
  if (base > start) munmap(memory, base - start);
  const std::uint32_t end = start + size + 2 * allocationGranularity;
  if (end > base + size) munmap(pointerAt<void>(base + size), end - (base + size));
  return base;
}

int protectionOf(std::uint32_t characteristics) {
  int protection = PROT_NONE;
  if ((characteristics & pe::sectionMemoryRead) != 0) protection |= PROT_READ;
  if ((characteristics & pe::sectionMemoryWrite) != 0) protection |= PROT_WRITE;
  if ((characteristics & pe::sectionMemoryExecute) != 0) protection |= PROT_EXEC;
  return protection;
}

}  // namespace

// `checked` must come from this same `file`, since ntOffset_ is the distance between their
// pointers. Mapping is the only step here that throws, and it leaves nothing mapped when it does,
// so the destructor not running loses no memory.
MappedImage::MappedImage(std::span<const std::uint8_t> file, const CheckedHeaders& checked,
                         std::uint32_t requestedBase) {
  const pe::OptionalHeader32& optional = checked.nt->optional;
  preferredBase_ = optional.imageBase;
  size_ = roundUpToPage(optional.sizeOfImage);
  ntOffset_ =
      static_cast<std::uint32_t>(reinterpret_cast<const std::uint8_t*>(checked.nt) - file.data());
  base_ = mapImageMemory(requestedBase, preferredBase_, size_);

  std::memcpy(at<void>(0), file.data(), optional.sizeOfHeaders);
  for (const pe::SectionHeader& section : checked.sections) {
    const std::uint32_t virtualSize =
        section.virtualSize != 0 ? section.virtualSize : section.sizeOfRawData;
    // Raw data is padded to the file alignment and can exceed the virtual size: with 0x2000 raw
    // and 0x1800 virtual bytes, only 0x1800 are copied.
    const std::uint32_t rawSize = std::min(section.sizeOfRawData, virtualSize);
    if ((section.characteristics & pe::sectionUninitializedData) == 0 && rawSize != 0) {
      std::memcpy(at<void>(section.virtualAddress), file.data() + section.pointerToRawData,
                  rawSize);
    }
    // The rest up to the virtual size stays zero, as fresh pages are.
  }
}

MappedImage::~MappedImage() { munmap(at<void>(0), size_); }

const pe::NtHeaders32& MappedImage::headers() const {
  return *at<const pe::NtHeaders32>(ntOffset_);
}

std::span<const pe::SectionHeader> MappedImage::sections() const {
  const pe::NtHeaders32& nt = headers();
  // The section table follows the optional header at its declared size, not at sizeof: an NT
  // offset of 0x80 and a declared 224 bytes give 0x80 + 24 + 224 = 0x178.
  const std::uint32_t table =
      ntOffset_ + offsetof(pe::NtHeaders32, optional) + nt.file.sizeOfOptionalHeader;
  return {at<const pe::SectionHeader>(table), nt.file.numberOfSections};
}

const pe::DataDirectory& MappedImage::directory(pe::Directory which) const {
  return headers().optional.directories[which];
}

// Subtracting instead of adding keeps a huge rva or size from wrapping. In an image of 0x5000
// bytes, 4 bytes at 0x4FFC fit and 8 do not; an empty range at the very end counts as inside.
bool MappedImage::contains(std::uint32_t rva, std::uint32_t size) const {
  return rva <= size_ && size <= size_ - rva;
}

const char* MappedImage::stringAt(std::uint32_t rva) const {
  if (!contains(rva, 1)) return nullptr;
  const char* text = at<const char>(rva);
  return std::memchr(text, 0, size_ - rva) != nullptr ? text : nullptr;
}

// May run only once, as a second pass would add the delta again. The delta wraps modulo 2^32,
// which also serves a move downwards: from 0x10000000 to 0x08000000 it is 0xF8000000, and a stored
// 0x10001234 becomes 0x08001234.
void MappedImage::applyRelocations() {
  const std::uint32_t delta = base_ - preferredBase_;
  const pe::DataDirectory& table = directory(pe::baseRelocationDirectory);
  if (!contains(table.rva, table.size))
    throw LoadError("the base relocations lie outside the image");
  std::uint32_t offset = 0;
  while (offset + sizeof(pe::BaseRelocationBlock) <= table.size) {
    const auto* block = at<const pe::BaseRelocationBlock>(table.rva + offset);
    // A block size below 8 would make the count underflow, and zero would keep the loop on the
    // same block forever.
    if (block->blockSize < sizeof *block || block->blockSize > table.size - offset) {
      throw LoadError("a base relocation block has a bad size");
    }
    const auto* entries = reinterpret_cast<const std::uint16_t*>(block + 1);
    const std::uint32_t count = (block->blockSize - sizeof *block) / 2;
    for (std::uint32_t i = 0; i < count; ++i) {
      // For page 0x1000 the entry 0x3010 means type 3 at rva 0x1010. Padding entries are skipped
      // before the bounds check, so their address does not matter.
      const unsigned type = entries[i] >> 12;
      const std::uint32_t rva = block->pageRva + (entries[i] & 0x0FFF);
      if (type == pe::relocationAbsolute) continue;
      const std::uint32_t width = type == pe::relocationHighLow ? 4 : 2;
      if (!contains(rva, width)) throw LoadError("a base relocation points outside the image");
      switch (type) {
        case pe::relocationHighLow: *at<std::uint32_t>(rva) += delta; break;
        case pe::relocationHigh:
          *at<std::uint16_t>(rva) += static_cast<std::uint16_t>(delta >> 16);
          break;
        case pe::relocationLow: *at<std::uint16_t>(rva) += static_cast<std::uint16_t>(delta); break;
        default:
          throw LoadError("base relocation type " + std::to_string(type) + " is not one of i386's");
      }
    }
    offset += block->blockSize;
  }
  // Windows shows the base the image got in its headers.
  auto& optional = const_cast<pe::OptionalHeader32&>(headers().optional);
  optional.imageBase = base_;
}

// Checked sections start on a page boundary at or after sizeOfHeaders, so none shares a page with
// the headers. Pages that belong to neither stay readable and writable, as they were mapped.
void MappedImage::protectSections() {
  const std::uint32_t headerPages = roundUpToPage(headers().optional.sizeOfHeaders);
  for (const pe::SectionHeader& section : sections()) {
    const std::uint32_t virtualSize =
        section.virtualSize != 0 ? section.virtualSize : section.sizeOfRawData;
    if (mprotect(at<void>(section.virtualAddress), roundUpToPage(virtualSize),
                 protectionOf(section.characteristics)) != 0) {
      throw LoadError("cannot protect a section");
    }
  }
  if (mprotect(at<void>(0), headerPages, PROT_READ) != 0)
    throw LoadError("cannot protect the headers");
}

}  // namespace winload
