// Hostile code ends with the failure text within the bounds of one
// translation; preset-like code stays far inside them.
#include <string>

#include <gtest/gtest.h>

#include "posix/directory_include_source.h"
#include "testing/includes/memory_include_source.h"
#include "testing/shapes/shapes.h"
#include "translation.h"

namespace quorvane {
namespace {

// Small bounds, so that every shape reaches one at once.
TranslationBounds smallBounds() {
  TranslationBounds bounds;
  bounds.textSize = std::size_t{1} << 20;
  bounds.scanBytes = std::size_t{16} << 20;
  return bounds;
}

TEST(BoundedWork, HostileShapesEndWithTheFailureTextWithinTheBounds) {
  for (const shapes::HostileShape& shape : shapes::hostileShapes()) {
    testing::MemoryIncludeSource files(shape.files);
    testing::Inputs inputs;
    inputs.includes = &files;
    inputs.bounds = smallBounds();
    const TranslationResult result = testing::translation(shape.code, inputs);
    EXPECT_FALSE(result.completed) << shape.name;
    EXPECT_EQ(result.text, translationFailedText) << shape.name;
    EXPECT_LE(result.bytesRead, inputs.bounds.scanBytes) << shape.name;
  }
}

// The shapes of round two, with the usual bounds as the plug-in has them:
// those that ask for too much end with the failure text within the bytes
// the budget lets them read; the others translate, far inside it.
TEST(BoundedWork, EveryStepIsCountedAndNothingFailsFalsely) {
  for (const shapes::BoundedWorkShape& entry : shapes::boundedWorkShapes()) {
    const shapes::HostileShape shape = entry.make(1);
    testing::MemoryIncludeSource files(shape.files);
    testing::Inputs inputs;
    inputs.includes = &files;
    const TranslationResult result = testing::translation(shape.code, inputs);
    EXPECT_EQ(result.completed, entry.translates) << shape.name;
    EXPECT_LE(result.bytesRead, inputs.bounds.scanBytes) << shape.name;
    if (entry.translates) {
      EXPECT_LT(result.bytesRead * 2, inputs.bounds.scanBytes) << shape.name;
    } else {
      EXPECT_EQ(result.text, translationFailedText) << shape.name;
    }
  }
}

// What the translating shapes become, where it is short to state.
TEST(BoundedWork, DeepShapesTranslateAsTheyShould) {
  const auto repeat = [](std::string_view piece, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += piece;
    return out;
  };
  // The Plus form indents each statement of the innermost block by its depth.
  const std::size_t statements = 32 * 1024;
  std::string inner = "a";
  for (std::size_t i = 1; i < statements; ++i) inner += "+\r\n" + std::string(255, ' ') + "a";
  EXPECT_EQ(testing::translated(shapes::plusStatementsDeepInside(1).code),
            "x=" + repeat("(", 255) + inner + repeat(")", 255) + ";\r\n");

  // The block 257 levels deep becomes its marker.
  const std::size_t count = 1000000 - 257;
  EXPECT_EQ(testing::translated(shapes::millionParentheses(1).code),
            repeat("(", 257) + "NESTING(256)->" + repeat("(", count) + repeat(")", count) +
                "<-NESTING" + repeat(")", 257) + ";\r\n");
}

TEST(BoundedWork, EachBoundEndsTheTranslationOnItsOwn) {
  struct Case {
    const char* what;
    std::string code;
    TranslationBounds bounds;
  };
  TranslationBounds textSize;
  textSize.textSize = 1000;
  TranslationBounds scan;
  scan.scanBytes = 1000;
  TranslationBounds views;  // 100 statements' views exceed 1000 bytes
  views.textSize = 1000;
  const Case cases[] = {
      {"a rule's result",
       "#define a aaaaaaaaaa\r\n#define a aaaaaaaaaa\r\n#define a "
       "aaaaaaaaaa\r\nx=a",
       textSize},
      {"the code itself", std::string(2000, 'x'), textSize},
      {"a marker", "x=(" + std::string(100, ';'), textSize},
      {"the statements in view", "f(" + std::string(200, ';') + ")", views},
      {"the bytes read", std::string(2000, 'x'), scan},
  };
  for (const Case& c : cases) {
    testing::Inputs inputs;
    inputs.bounds = c.bounds;
    EXPECT_EQ(testing::translated(c.code, inputs), translationFailedText) << c.what;
    // The same code translates within the usual bounds.
    EXPECT_NE(testing::translated(c.code), translationFailedText) << c.what;
  }
}

TEST(BoundedWork, PresetLikeCodeStaysFarInside) {
  testing::MemoryIncludeSource noFiles;
  testing::Inputs inputs;
  const std::string code = shapes::realisticCorpus(shapes::mebibyte);
  DirectoryIncludeSource examples(shapes::corpusLibraryDirectory());
  inputs.includes = &examples;
  const TranslationResult result = testing::translation(code, inputs);
  EXPECT_TRUE(result.completed);
  EXPECT_LT(result.bytesRead * 20, inputs.bounds.scanBytes);
}

TEST(BoundedWork, ShapesThatWereSlowForTheirAlgorithmTranslate) {
  // Chained "=" around deep groups: each group is translated twice, not
  // once per "=", so the chain reads little more than the groups alone.
  const TranslationResult chained = testing::translation(shapes::chainAroundText(128, 128, 65536));
  const TranslationResult plain = testing::translation(shapes::chainAroundText(0, 128, 65536));
  ASSERT_TRUE(chained.completed);
  EXPECT_LT(chained.bytesRead, 3 * plain.bytesRead);
  std::string expected;
  for (int i = 0; i < 128; ++i) expected += "assign(a,";
  expected += std::string(128, '(') + std::string(65536, 'x') + std::string(128, ')');
  EXPECT_EQ(chained.text, expected + std::string(128, ')') + ";\r\n");

  // A macro with thousands of parameters like "a+0": each use in the body is
  // found by one walk, not by trying every parameter.
  const TranslationResult macro = testing::translation(shapes::macroWithManyParameters(20000));
  ASSERT_TRUE(macro.completed);
  std::string values;
  for (int i = 0; i < 20000; ++i) values += (i > 0 ? " " : "") + std::to_string(i);
  EXPECT_EQ(macro.text, "y=" + values + ";\r\n");
  EXPECT_LT(macro.bytesRead, std::size_t{64} << 20);
}

}  // namespace
}  // namespace quorvane
