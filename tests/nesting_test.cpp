// Deep input: nesting within the bound translates exactly; beyond it the
// innermost block becomes a NESTING marker; nothing needs a large stack.
#include <pthread.h>

#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "base/bounds.h"
#include "reference_operations.h"
#include "testing/shapes/shapes.h"
#include "translation.h"

namespace quorvane {
namespace {

using testing::translated;

constexpr int maxNestingLevel = TranslationBounds{}.nesting;

std::string repeat(std::string_view piece, int count) {
  std::string out;
  out.reserve(piece.size() * static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) out.append(piece);
  return out;
}

std::string nestedCalls(int depth, std::string_view inner) {
  return repeat("f(", depth) + std::string(inner) + repeat(")", depth);
}

// v0=v1=...=v<count> ; its translation nests one assign( per "=".
std::string chain(int count) {
  std::string code;
  for (int i = 0; i < count; ++i) code += "v" + std::to_string(i) + "=";
  return code + "1";
}

std::string chainTranslated(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += "assign(v" + std::to_string(i) + ",";
  return out + "1" + repeat(")", count);
}

TEST(Nesting, ParenthesesUpToTheBoundTranslateExactly) {
  for (int depth : {100, maxNestingLevel}) {
    EXPECT_EQ(testing::translateBlock(nestedCalls(depth, "x=1;y"), 0, TranslationMode::Exec, false),
              nestedCalls(depth, "exec2(assign(x,1),y)"))
        << depth;
  }
}

TEST(Nesting, ChainedAssignmentsUpToTheBoundTranslateExactly) {
  for (int count : {100, maxNestingLevel + 1}) {
    EXPECT_EQ(testing::translateBlock(chain(count), 0, TranslationMode::Exec, false),
              chainTranslated(count))
        << count;
  }
}

TEST(Nesting, DeeperParenthesesBecomeAMarkerTheHostRejects) {
  const std::string code = nestedCalls(maxNestingLevel + 1, "x=1;y");
  const std::string expected =
      nestedCalls(maxNestingLevel + 1, "NESTING(256)->x=1;y<-NESTING") + ";\r\n";
  EXPECT_EQ(translated(code, TranslationMode::Exec, false), expected);
}

TEST(Nesting, DeeperChainsBecomeAMarkerTheHostRejects) {
  const std::string translated =
      testing::translateBlock(chain(maxNestingLevel + 2), 0, TranslationMode::Exec, false);
  EXPECT_NE(translated.find("NESTING[256]->v257dummyequaldummy1<-NESTING"), std::string::npos);
}

// Deep input reads its text once per level; here only the stack matters.
testing::Inputs withoutScanBound(TranslationMode mode) {
  testing::Inputs inputs;
  inputs.mode = mode;
  inputs.transFirst = true;
  inputs.bounds.scanBytes = std::numeric_limits<std::size_t>::max();
  return inputs;
}

// Runs `work` on a thread whose whole stack is `stackBytes`.
void runOnSmallStack(std::size_t stackBytes, const std::function<void()>& work) {
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, stackBytes), 0);
  pthread_t thread;
  auto trampoline = [](void* argument) -> void* {
    (*static_cast<const std::function<void()>*>(argument))();
    return nullptr;
  };
  ASSERT_EQ(
      pthread_create(&thread, &attributes, trampoline, const_cast<std::function<void()>*>(&work)),
      0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

// The sanitizers pad every stack frame with red zones, so the instrumented
// build gets proportionally more room; the product build gets 256 KB.
#ifdef QUORVANE_SANITIZED
constexpr std::size_t translationStack = 16 * 256 * 1024;
#else
constexpr std::size_t translationStack = 256 * 1024;
#endif

TEST(Nesting, PathologicalInputTranslatesOnA256KilobyteStack) {
  const std::string inputs[] = {
      repeat("(", 1000000),
      repeat("(", 1000000) + repeat(")", 1000000),
      chain(100000),
      "x=" + repeat("a(1)+", 100000) + "a(1)",
  };
  for (const std::string& input : inputs) {
    for (TranslationMode mode : {TranslationMode::Exec, TranslationMode::Plus}) {
      std::string result;
      runOnSmallStack(translationStack,
                      [&] { result = translated(input, withoutScanBound(mode)); });
      ASSERT_GE(result.size(), 3u);
      EXPECT_EQ(result.substr(result.size() - 3), ";\r\n");
    }
  }
}

// The adversarial shapes of the benchmarks, 1 MB each: none needs more stack
// than the deep input above.
TEST(Nesting, AdversarialShapesTranslateOnA256KilobyteStack) {
  for (const shapes::AdversarialShape& shape : shapes::adversarialShapes()) {
    const std::string input = shape.generate(shapes::mebibyte);
    for (TranslationMode mode : {TranslationMode::Exec, TranslationMode::Plus}) {
      std::string result;
      runOnSmallStack(translationStack,
                      [&] { result = translated(input, withoutScanBound(mode)); });
      ASSERT_GE(result.size(), 3u) << shape.name;
      EXPECT_EQ(result.substr(result.size() - 3), ";\r\n") << shape.name;
    }
  }
}

}  // namespace
}  // namespace quorvane
