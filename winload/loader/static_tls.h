// A DLL's implicit TLS (its .tls section): the loader gives it an index in the
// thread's static TLS array, writes that index where the TLS directory says,
// fills the thread's block from the template, and runs the TLS callbacks.
#pragma once

#include <cstdint>

#include "winload/loader/mapped_image.h"

namespace winload {

class StaticTls {
 public:
  StaticTls() = default;
  ~StaticTls();
  StaticTls(const StaticTls&) = delete;
  StaticTls& operator=(const StaticTls&) = delete;

  // Sets up the image's TLS, if it has any. Throws LoadError.
  void allocate(const MappedImage& image);
  // Runs the callbacks with DLL_PROCESS_ATTACH or _DETACH, in table order.
  void runCallbacks(const MappedImage& image, std::uint32_t reason) const;

 private:
  void release();

  bool allocated_ = false;
  std::uint32_t index_ = 0;
  void* block_ = nullptr;
};

}  // namespace winload
