// msvcrt's heap functions: malloc, calloc, realloc, free, _strdup.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "winload/loader/win32_types.h"
#include "winload/msvcrt/crt_errno.h"
#include "winload/msvcrt/crt_heap.h"
#include "winload/msvcrt/msvcrt_module.h"
#include "winload/observed/faults.h"

namespace winload::crt_heap {

namespace {

// The size is the one asked for, so a block of size 0 is recorded as 0 although one byte is
// allocated for it.
struct Block {
  std::size_t size;
  std::uint32_t id;
};

// Guards the table and all the counters below. It is not recursive, so a function holding it must
// not call another one here that takes it.
std::mutex& lock() {
  static std::mutex mutex;
  return mutex;
}

// Keyed by address and holding live blocks only; an address that is handed out again gets a new
// entry with a new id.
std::unordered_map<const void*, Block>& blocks() {
  static std::unordered_map<const void*, Block> live;
  return live;
}

std::size_t liveBytes = 0;
// Starts at 1 because blockId uses 0 for "no such block".
std::uint32_t nextId = 1;
// Allocations that may still succeed; negative: no limit.
long allowedLeft = -1;
// Whether freeing a block ends the failures, as it does when memory is full.
bool freeingHelps = false;

}  // namespace

void* allocate(std::size_t size) {
  const std::lock_guard<std::mutex> guard(lock());
  if (allowedLeft == 0) return nullptr;
  if (allowedLeft > 0) --allowedLeft;
  // msvcrt hands out a distinct block for a size of 0 too.
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) return nullptr;
  // Recording the block can itself run out of memory. The block is then given back, because one
  // missing from the table would be reported as a fault when freed.
  try {
    blocks()[block] = {size, nextId++};
  } catch (...) {
    std::free(block);
    return nullptr;
  }
  liveBytes += size;
  return block;
}

void release(void* block) {
  if (block == nullptr) return;
  const std::lock_guard<std::mutex> guard(lock());
  // Ends a shortage begun by runOutOfMemoryAfter, once its allowance is used up. After
  // runOutOfMemoryAfter(2) two allocations succeed, the third fails, and one after a free succeeds
  // again. Failures set by failAllocations last, since it clears freeingHelps.
  if (freeingHelps && allowedLeft == 0) allowedLeft = -1;
  const auto found = blocks().find(block);
  if (found == blocks().end()) {
    char text[80];
    std::snprintf(text, sizeof text, "free(%p) of a block that is not allocated", block);
    recordFault(text);
    return;  // Windows' heap would be corrupted; the loader's is kept whole
  }
  liveBytes -= found->second.size;
  blocks().erase(found);
  std::free(block);
}

std::size_t liveBlocks() {
  const std::lock_guard<std::mutex> guard(lock());
  return blocks().size();
}

std::size_t liveBlockBytes() {
  const std::lock_guard<std::mutex> guard(lock());
  return liveBytes;
}

std::uint32_t blockId(const void* block) {
  const std::lock_guard<std::mutex> guard(lock());
  const auto found = blocks().find(block);
  return found == blocks().end() ? 0 : found->second.id;
}

// The table is keyed by address, so this looks through every live block. An id below nextId that
// no live block carries is taken as freed; 0 and ids not yet reached are not.
bool isFreed(std::uint32_t id) {
  const std::lock_guard<std::mutex> guard(lock());
  if (id == 0 || id >= nextId) return false;
  for (const auto& [address, block] : blocks()) {
    if (block.id == id) return false;
  }
  return true;
}

void failAllocations(bool fail) {
  const std::lock_guard<std::mutex> guard(lock());
  allowedLeft = fail ? 0 : -1;
  freeingHelps = false;
}

void runOutOfMemoryAfter(std::uint32_t allowed) {
  const std::lock_guard<std::mutex> guard(lock());
  allowedLeft = allowed;
  freeingHelps = true;
}

// Derived from the id counter, which starts at 1: after three allocations nextId is 4 and the
// answer is 3.
std::uint32_t allocationsMade() {
  const std::lock_guard<std::mutex> guard(lock());
  return nextId - 1;
}

// 0 can mean an unknown block or a live one of size 0; isAllocated tells them apart.
std::size_t sizeOf(const void* block) {
  const std::lock_guard<std::mutex> guard(lock());
  const auto found = blocks().find(block);
  return found == blocks().end() ? 0 : found->second.size;
}

bool isAllocated(const void* block) {
  const std::lock_guard<std::mutex> guard(lock());
  return blocks().count(block) == 1;
}

}  // namespace winload::crt_heap

namespace winload::msvcrt {

void* CRTAPI malloc(std::size_t size) {
  void* block = crt_heap::allocate(size);
  if (block == nullptr) crtErrno() = crt_errno::noMemory;
  return block;
}

void* CRTAPI calloc(std::size_t count, std::size_t size) {
  // Refuses a product that would wrap. With a 32-bit size_t, 65536 * 65536 would wrap to 0, but
  // SIZE_MAX / 65536 is 65535, less than the count. Testing size first avoids dividing by zero.
  if (size != 0 && count > SIZE_MAX / size) {
    crtErrno() = crt_errno::noMemory;
    return nullptr;
  }
  void* block = malloc(count * size);
  if (block != nullptr) std::memset(block, 0, count * size);
  return block;
}

void CRTAPI free(void* block) { crt_heap::release(block); }

// realloc(null, n) allocates; realloc(p, 0) frees p and returns null; a block
// that cannot grow stays as it was.
void* CRTAPI realloc(void* block, std::size_t size) {
  if (block == nullptr) return malloc(size);
  if (size == 0) {
    free(block);
    return nullptr;
  }
  // Checked before anything is copied, since neither the address nor the size of an untracked
  // block can be relied on.
  if (!crt_heap::isAllocated(block)) {
    recordFault("realloc of a block that is not allocated");
    return nullptr;
  }
  // The block is never resized in place: even shrinking needs a new allocation, and the result has
  // a new id. The old block is freed only after the copy, so a failure leaves it intact, with
  // errno set by malloc.
  void* grown = malloc(size);
  if (grown == nullptr) return nullptr;
  // The smaller size bounds the copy: 16 to 64 bytes copies 16 and leaves the rest unset, and 64
  // to 16 copies 16 too.
  std::memcpy(grown, block, std::min(size, crt_heap::sizeOf(block)));
  free(block);
  return grown;
}

// The copy is an ordinary tracked block, which the caller releases with free.
char* CRTAPI _strdup(const char* text) {
  if (text == nullptr) return nullptr;
  const std::size_t size = std::strlen(text) + 1;
  auto* copy = static_cast<char*>(malloc(size));
  if (copy != nullptr) std::memcpy(copy, text, size);
  return copy;
}

}  // namespace winload::msvcrt

namespace winload {

std::span<ApiEntry> msvcrtHeapApis() {
  using namespace msvcrt;
  // Static because the returned span refers to this array.
  static ApiEntry entries[] = {
      WINLOAD_API("msvcrt.dll", malloc, cdeclFunction, faithful),
      WINLOAD_API("msvcrt.dll", calloc, cdeclFunction, faithful),
      WINLOAD_API("msvcrt.dll", realloc, cdeclFunction, faithful),
      WINLOAD_API("msvcrt.dll", free, cdeclFunction, faithful),
      WINLOAD_API("msvcrt.dll", _strdup, cdeclFunction, faithful),
  };
  return entries;
}

}  // namespace winload
