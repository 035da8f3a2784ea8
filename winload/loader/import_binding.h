// Fills a mapped image's import address tables with the loader's own
// implementations. Functions are reached through a small stub each that
// counts the call and jumps on; data imports get the data's address. An
// import the loader has no implementation for fails the load, naming the DLL
// and the function.
#pragma once

#include <cstdint>

#include "winload/loader/mapped_image.h"

namespace winload {

class ImportStubs {
 public:
  ImportStubs() = default;
  ~ImportStubs();
  ImportStubs(const ImportStubs&) = delete;
  ImportStubs& operator=(const ImportStubs&) = delete;

  // Binds every import of the image. Throws LoadError.
  void bind(MappedImage& image, const char* imageName);

 private:
  void* page_ = nullptr;
  std::uint32_t pageSize_ = 0;
};

}  // namespace winload
