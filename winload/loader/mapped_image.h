// A PE image in memory as Windows lays it out: headers and sections at their
// RVAs from a base of the loader's choosing (never the preferred one unless
// asked), every base relocation applied, and each section given the page
// protection its characteristics ask for.
#pragma once

#include <cstdint>
#include <span>

#include "winload/loader/pe_format.h"
#include "winload/loader/pe_headers.h"

namespace winload {

class MappedImage {
 public:
  // Maps the checked file at `requestedBase` (0: any base but the preferred
  // one). Throws LoadError.
  MappedImage(std::span<const std::uint8_t> file, const CheckedHeaders& headers,
              std::uint32_t requestedBase);
  ~MappedImage();
  MappedImage(const MappedImage&) = delete;
  MappedImage& operator=(const MappedImage&) = delete;

  std::uint32_t base() const { return base_; }
  std::uint32_t size() const { return size_; }
  std::uint32_t preferredBase() const { return preferredBase_; }
  const pe::NtHeaders32& headers() const;
  std::span<const pe::SectionHeader> sections() const;
  const pe::DataDirectory& directory(pe::Directory which) const;

  // Whether [rva, rva + size) lies inside the image.
  bool contains(std::uint32_t rva, std::uint32_t size) const;
  template <typename T>
  T* at(std::uint32_t rva) const {
    return reinterpret_cast<T*>(static_cast<std::uintptr_t>(base_ + rva));
  }
  // A zero-terminated string at `rva` that ends inside the image, or null.
  const char* stringAt(std::uint32_t rva) const;

  // Adds base - preferred base wherever a base relocation says. Throws.
  void applyRelocations();
  // Gives the headers and each section their protection. Throws.
  void protectSections();

 private:
  std::uint32_t base_ = 0;
  std::uint32_t size_ = 0;
  std::uint32_t preferredBase_ = 0;
  std::uint32_t ntOffset_ = 0;
};

}  // namespace winload
