#include "host/plugin/compile_entry.h"

#include <gtest/gtest.h>

#include "host/plugin/shared_settings.h"
#include "testing/host_driver/host_fixture.h"

namespace quorvane {
namespace {

class CompileEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    globalCodeMap.clearAll();
    globalCodeMap.setEntry(1, "");
    translationEnabled = 1;
    loggingEnabled = 0;
    translateFirstLevel = 0;
  }
  void TearDown() override {
    globalCodeMap.clearAll();
    translationEnabled = 0;
    translateFirstLevel = 0;
  }
};

TEST_F(CompileEntry, TranslatesWithTheGlobalCodeOfEveryInstanceInAscendingAddressOrder) {
  globalCodeMap.setEntry(0x2000, "b=2");
  globalCodeMap.setEntry(0x1000, "a=1");
  EXPECT_EQ(globalCodeMap.texts(), (std::vector<std::string>{"", "a=1", "b=2"}));
  translateFirstLevel = 1;
  EXPECT_EQ(testing::compiledText(7, "c=3"), "exec3(assign(a,1),assign(b,2),assign(c,3));\r\n");
}

TEST_F(CompileEntry, ATranslationThatFindsTheFlagSetIsTurnedAway) {
  ASSERT_FALSE(translatorBusy.test_and_set());  // stands for a running translation
  EXPECT_EQ(testing::compiledText(7, "x=1"), "error: translator busy");
  EXPECT_TRUE(translatorBusy.test()) << "the flag belongs to the running translation";
  // A box left untranslated never waits for the translator.
  const char* notrans = "//$notrans x=1";
  EXPECT_EQ(translateForCompile(7, notrans), notrans);
  translatorBusy.clear();
  EXPECT_EQ(testing::compiledText(7, "x=1"), "x=1;\r\n");
}

TEST_F(CompileEntry, PassesTheHostTextThroughWhenNotTranslating) {
  EXPECT_EQ(translateForCompile(7, nullptr), nullptr);

  const char* notrans[] = {"//$notrans\r\nx=1", "//$notransfoo", "//$notrans"};
  for (const char* code : notrans) EXPECT_EQ(translateForCompile(7, code), code) << code;

  translationEnabled = 0;
  const char* code = "x=1";
  EXPECT_EQ(translateForCompile(7, code), code);
}

TEST_F(CompileEntry, HandsOutABufferOfItsOwn) {
  translateFirstLevel = 1;
  const char* code = "x=1; y=2";
  const char* result = translateForCompile(7, code);
  ASSERT_NE(result, code);
  EXPECT_STREQ(result, "exec2(assign(x,1),assign(y,2));\r\n");
  releaseCompileBuffer(result, code);

  for (const char* other : {" //$notrans", "//$NOTRANS", "\r\n//$notrans", "//$notra"}) {
    const char* translated = translateForCompile(7, other);
    EXPECT_NE(translated, other) << other;
    releaseCompileBuffer(translated, other);
  }
}

TEST_F(CompileEntry, KeepsWhetherTheLastTranslationAskedForTheClipboard) {
  for (const auto& [code, requested] :
       {std::pair{"//$doautoclipboard\r\nx=1", true}, std::pair{"x=1", false}}) {
    testing::compiledText(7, code);
    EXPECT_EQ(autoClipboardRequested.load(), requested) << code;
  }
}

}  // namespace
}  // namespace quorvane
