// A DLL's implicit TLS (its .tls section): the loader gives it an index in
// the threads' static TLS arrays, writes that index where the TLS directory
// says, gives every thread a block filled from the template, and runs the
// TLS callbacks.
#pragma once

#include <cstdint>
#include <map>

#include "winload/loader/mapped_image.h"
#include "winload/loader/thread_block.h"

namespace winload {

class StaticTls {
 public:
  StaticTls() = default;
  ~StaticTls();
  StaticTls(const StaticTls&) = delete;
  StaticTls& operator=(const StaticTls&) = delete;

  // Sets up the image's TLS, if it has any, and gives every thread that
  // exists its block. Throws LoadError.
  void allocate(const MappedImage& image);
  // A thread's block, made from the template unless it has one. Throws
  // LoadError when there is no memory for it.
  void addThread(const MappedImage& image, ThreadBlock& thread);
  void removeThread(ThreadBlock& thread);
  // Runs the callbacks with a DLL_* reason, in table order.
  void runCallbacks(const MappedImage& image, std::uint32_t reason) const;

 private:
  void release();

  bool allocated_ = false;
  std::uint32_t index_ = 0;
  std::map<ThreadBlock*, void*> blocks_;
};

}  // namespace winload
