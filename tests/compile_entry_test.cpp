/*
 * Calls translateForCompile directly, with no patched host, and checks by pointer and by text what
 * the host would compile. Getting back the same pointer means the host's own text passes through;
 * any other pointer is a buffer that goes to releaseCompileBuffer together with the original code.
 * The cases share the one pluginState(), so the fixture resets it around each of them and sets the
 * switches they build on.
 */
#include "host/plugin/compile_entry.h"

#include <gtest/gtest.h>

#include "host/plugin/plugin_state.h"
#include "testing/host_driver/host_fixture.h"

namespace quorvane {
namespace {

class CompileEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    pluginState().resetForTesting();
    pluginState().globalCode.setEntry(1, "");
    pluginState().translationEnabled = 1;
    pluginState().loggingEnabled = 0;
    pluginState().translateFirstLevel = 0;
  }
  void TearDown() override {
    pluginState().resetForTesting();
    pluginState().translationEnabled = 0;
    pluginState().translateFirstLevel = 0;
  }
};

TEST_F(CompileEntry, TranslatesWithTheGlobalCodeOfEveryInstanceInAscendingAddressOrder) {
  // Set in descending order, so that only sorting by address can give the expected list. The
  // fixture's empty entry at 1 comes first but adds no argument: a, b and the box's own c make
  // exec3, not exec4.
  pluginState().globalCode.setEntry(0x2000, "b=2");
  pluginState().globalCode.setEntry(0x1000, "a=1");
  EXPECT_EQ(pluginState().globalCode.texts(), (std::vector<std::string>{"", "a=1", "b=2"}));
  pluginState().translateFirstLevel = 1;
  EXPECT_EQ(testing::compiledText(7, "c=3"), "exec3(assign(a,1),assign(b,2),assign(c,3));\r\n");
}

TEST_F(CompileEntry, ATranslationThatFindsTheFlagSetIsTurnedAway) {
  // test_and_set returns the old value, so false proves the flag was clear and that this test now
  // holds it.
  ASSERT_FALSE(pluginState().translatorBusy.test_and_set());  // stands for a running translation
  EXPECT_EQ(testing::compiledText(7, "x=1"), "error: translator busy");
  EXPECT_TRUE(pluginState().translatorBusy.test()) << "the flag belongs to the running translation";
  // A box left untranslated never waits for the translator.
  const char* notrans = "//$notrans x=1";
  EXPECT_EQ(translateForCompile(7, notrans), notrans);
  pluginState().translatorBusy.clear();
  EXPECT_EQ(testing::compiledText(7, "x=1"), "x=1;\r\n");
}

TEST_F(CompileEntry, PassesTheHostTextThroughWhenNotTranslating) {
  EXPECT_EQ(translateForCompile(7, nullptr), nullptr);

  // A bare prefix match: "//$notransfoo" counts as well.
  const char* notrans[] = {"//$notrans\r\nx=1", "//$notransfoo", "//$notrans"};
  for (const char* code : notrans) EXPECT_EQ(translateForCompile(7, code), code) << code;

  pluginState().translationEnabled = 0;
  const char* code = "x=1";
  EXPECT_EQ(translateForCompile(7, code), code);
}

TEST_F(CompileEntry, HandsOutABufferOfItsOwn) {
  pluginState().translateFirstLevel = 1;
  const char* code = "x=1; y=2";
  const char* result = translateForCompile(7, code);
  ASSERT_NE(result, code);
  EXPECT_STREQ(result, "exec2(assign(x,1),assign(y,2));\r\n");
  releaseCompileBuffer(result, code);

  // Near misses are translated: a leading space or line break, capitals, or one letter too few.
  for (const char* other : {" //$notrans", "//$NOTRANS", "\r\n//$notrans", "//$notra"}) {
    const char* translated = translateForCompile(7, other);
    EXPECT_NE(translated, other) << other;
    releaseCompileBuffer(translated, other);
  }
}

TEST_F(CompileEntry, KeepsWhetherTheLastTranslationAskedForTheClipboard) {
  // The plain box comes second, to show that a later translation takes the request back.
  for (const auto& [code, requested] :
       {std::pair{"//$doautoclipboard\r\nx=1", true}, std::pair{"x=1", false}}) {
    testing::compiledText(7, code);
    EXPECT_EQ(pluginState().autoClipboardRequested.load(), requested) << code;
  }
}

}  // namespace
}  // namespace quorvane
