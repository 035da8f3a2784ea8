// Running out of memory in the middle of a translation: the host still gets a
// text its compiler rejects, and the next translation runs normally.
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include <gtest/gtest.h>

#include "host/compile_entry.h"
#include "host/shared_settings.h"

namespace {

// Allocations still allowed before operator new throws; negative = no limit.
std::atomic<long> allocationsLeft{-1};
std::atomic<long> allocationsMade{0};

}  // namespace

void* operator new(std::size_t size) {
  allocationsMade.fetch_add(1);
  if (allocationsLeft.load() == 0) throw std::bad_alloc();
  if (allocationsLeft.load() > 0) allocationsLeft.fetch_sub(1);
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
// The replaced operator new takes its memory from malloc, so free is the match.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
#pragma GCC diagnostic pop

namespace quorvane {
namespace {

TEST(AllocationFailure, EveryFailingAllocationGivesARejectedTextAndFreesTheFlag) {
  globalCodeMap.setEntry(1, "n=10");
  translationEnabled = 1;
  translateFirstLevel = 1;
  const char* code = "x = 1; if(a, b = c = 2; megabuf[i] = 3, f(g(h(1;2))))";

  const char* normal = translateForCompile(1, code);
  const std::string expected = normal;
  releaseCompileBuffer(normal, code);

  allocationsMade = 0;
  releaseCompileBuffer(translateForCompile(1, code), code);
  const long needed = allocationsMade.load();
  ASSERT_GT(needed, 10);

  for (long allowed = 0; allowed <= needed; ++allowed) {
    allocationsLeft = allowed;
    const char* result = translateForCompile(1, code);
    allocationsLeft = -1;

    ASSERT_NE(result, nullptr) << allowed;
    const std::string text = result;
    if (allowed < needed) {
      EXPECT_TRUE(text == "error: translation failed" || text == expected)
          << "after " << allowed << " allocations: " << text;
    }
    releaseCompileBuffer(result, code);
    EXPECT_FALSE(translatorBusy.test()) << "after " << allowed << " allocations";
  }

  const char* again = translateForCompile(1, code);
  EXPECT_EQ(std::string(again), expected);
  releaseCompileBuffer(again, code);
  globalCodeMap.clearAll();
  translationEnabled = 0;
  translateFirstLevel = 0;
}

}  // namespace
}  // namespace quorvane
