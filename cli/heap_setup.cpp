#include "cli/heap_setup.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace quorvane::cli {

namespace {

constexpr std::size_t mebibyte = std::size_t{1} << 20;
// What the heap reserves in one step when it first grows: room for the
// texts of the largest translation the usual bounds allow, several times
// over. Only address space: pages are given when first touched.
constexpr std::size_t firstReach = 1024 * mebibyte;
// How far the heap grows at a time after that.
constexpr int laterStep = 64 * mebibyte;
constexpr std::uintptr_t hugePage = 2 * mebibyte;

}  // namespace

// A translation builds a few texts as large as its code, one after the
// other. Left to itself, glibc maps fresh pages for each large one and
// unmaps them when it is freed, so every text is faulted in again, 4 KiB at
// a time: for 8 MB of code some 12,000 page faults, which took more than
// half the run on a 2-core virtual machine (245 ms against 100 ms), and for
// 32 MB a third of it. Served from one heap that keeps what is freed, the
// texts reuse the same memory, and huge pages cut the faults for the rest
// to a few hundred.
void keepLargeTextsInOneHeap() {
  // No block gets pages of its own, however large: glibc's threshold for
  // that stops at 32 MB, below the texts of large code.
  mallopt(M_MMAP_MAX, 0);
  // The second thread's texts too: left to itself, glibc gives a thread
  // a heap of its own, mapped afresh in 4 KiB pages, and the pages of its
  // texts faulted in on both threads at once took longer than the work
  // split between them saved.
  mallopt(M_ARENA_MAX, 1);
  // Nothing freed goes back to the system while the tool runs.
  mallopt(M_TRIM_THRESHOLD, INT32_MAX);

  // Grow the heap once by its first reach, so that one request can ask for
  // huge pages for all of it.
  mallopt(M_TOP_PAD, static_cast<int>(firstReach));
  const auto start = reinterpret_cast<std::uintptr_t>(sbrk(0));
  // volatile, so that the compiler cannot drop the pair of calls.
  void* volatile block = std::malloc(mebibyte);
  std::free(block);
  const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
  mallopt(M_TOP_PAD, laterStep);
  const std::uintptr_t alignedStart = (start + hugePage - 1) & ~(hugePage - 1);
  if (end > alignedStart) {
    // Only a hint: where the system offers no huge pages it changes nothing.
    madvise(reinterpret_cast<void*>(alignedStart), end - alignedStart, MADV_HUGEPAGE);
  }
}

}  // namespace quorvane::cli
