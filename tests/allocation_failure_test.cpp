// Memory, seen through a replaced operator new: running out of it in the
// middle of a translation, and how much a translation of hostile code holds.
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include <gtest/gtest.h>

#include "host/plugin/compile_entry.h"
#include "host/plugin/plugin_state.h"
#include "testing/includes/memory_include_source.h"
#include "testing/shapes/shapes.h"
#include "translate/pipeline/pipeline.h"

namespace {

// Allocations still allowed before operator new throws; negative = no limit.
std::atomic<long> allocationsLeft{-1};
std::atomic<long> allocationsMade{0};
// The bytes operator new has handed out and not yet taken back, and the most
// there were since the last reset.
std::atomic<std::size_t> liveBytes{0};
std::atomic<std::size_t> peakLiveBytes{0};

void release(void* memory) {
  if (memory == nullptr) return;
  liveBytes.fetch_sub(malloc_usable_size(memory));
  std::free(memory);
}

}  // namespace

void* operator new(std::size_t size) {
  allocationsMade.fetch_add(1);
  if (allocationsLeft.load() == 0) throw std::bad_alloc();
  if (allocationsLeft.load() > 0) allocationsLeft.fetch_sub(1);
  void* memory = std::malloc(size == 0 ? 1 : size);
  if (memory == nullptr) throw std::bad_alloc();
  const std::size_t live =
      liveBytes.fetch_add(malloc_usable_size(memory)) + malloc_usable_size(memory);
  std::size_t peak = peakLiveBytes.load();
  while (live > peak && !peakLiveBytes.compare_exchange_weak(peak, live)) {
  }
  return memory;
}
// The replaced operator new takes its memory from malloc, so free is the match.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* memory) noexcept { release(memory); }
void operator delete(void* memory, std::size_t) noexcept { release(memory); }
#pragma GCC diagnostic pop

namespace quorvane {
namespace {

TEST(AllocationFailure, EveryFailingAllocationGivesARejectedTextAndFreesTheFlag) {
  pluginState().globalCode.setEntry(1, "n=10");
  pluginState().translationEnabled = 1;
  pluginState().translateFirstLevel = 1;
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
    EXPECT_FALSE(pluginState().translatorBusy.test()) << "after " << allowed << " allocations";
  }

  const char* again = translateForCompile(1, code);
  EXPECT_EQ(std::string(again), expected);
  releaseCompileBuffer(again, code);
  pluginState().resetForTesting();
  pluginState().translationEnabled = 0;
  pluginState().translateFirstLevel = 0;
}

// Every stage asks the budget before it builds a text, so no translation
// holds more than a few texts of the bounds' size at once, whatever its code
// asks for.
TEST(Memory, HostileCodeHoldsLittleMoreThanItsBounds) {
  TranslationBounds bounds;
  bounds.textSize = std::size_t{1} << 20;
  bounds.scanBytes = std::size_t{64} << 20;
  const std::vector<std::string> globalCode(1);
  for (const shapes::HostileShape& shape : shapes::hostileShapes()) {
    testing::MemoryIncludeSource files(shape.files);
    TranslationRequest request;
    request.code = shape.code;
    request.globalCode = globalCode;
    request.includes = &files;
    request.bounds = bounds;
    const std::size_t before = liveBytes.load();
    peakLiveBytes = before;
    const TranslationResult result = translateCode(request);
    EXPECT_FALSE(result.completed) << shape.name;
    EXPECT_LE(peakLiveBytes.load() - before, 6 * bounds.textSize) << shape.name;
  }
}

}  // namespace
}  // namespace quorvane
