/*
 * Runs the translator through its two outer calls. translateCode puts the stored global code in
 * front of a code string and ends the text as the mode requires; translateForCompile decides
 * whether a string is translated at all and hands out a buffer that goes back through
 * releaseCompileBuffer. Results depend on process-wide state: the global code map, the switches
 * and the busy flag. The fixture therefore resets the map and the switches for each test, while
 * the busy flag must be cleared by the test that sets it.
 */
#include "translate/driver.h"

#include <cstring>

#include <gtest/gtest.h>

#include "host/shared_settings.h"
#include "translate/compile_entry.h"

namespace quorvane {
namespace {

class DriverTest : public ::testing::Test {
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
  }
};

TEST_F(DriverTest, PutsGlobalCodeInFrontAndFinishesTheText) {
  struct Case {
    std::string global;
    bool transFirst;
    std::string code;
    std::string expected;
  };
  // The number in BRACKETS is opening minus closing parentheses: "x = (1" gives 1 and "a = b)"
  // gives -1. "x = 1); (y" comes out even but closes before it opens, which is marked with a
  // question mark.
  const Case cases[] = {
      {"", false, "x=1", "x=1;\r\n"},
      {"", true, "x=1", "assign(x,1);\r\n"},
      {"", false, "", ";\r\n"},
      {"n=10", false, "x=1; y=x+2", "n=10;\r\nx=1;\r\ny=x+2;\r\n"},
      {"n=10", true, "x=1; y=x+2", "exec3(assign(n,10),assign(x,1),assign(y,x+2));\r\n"},
      {"", false, "a[i]=1", "a(i)=1;\r\n"},
      {"", false, "x = (1", "BRACKETS(1)->;\r\n\r\nx = (1;<-BRACKETS;\r\n"},
      {"", false, "f(a[1,x=2])", "f(a(1,assign(x,2)));\r\n"},
      {"", false, "megabuf[i;j] = 1", "megabuf(i;\r\nj) = 1;\r\n"},
      {"", false, "x = 1); (y", "BRACKETS(?)->x = 1); (y<-BRACKETS;\r\n"},
      {"", false, "a = b)", "BRACKETS(-1)->;\r\n\r\na = b);<-BRACKETS;\r\n"},
      {"", false, "))((", "BRACKETS(?)->))((<-BRACKETS;\r\n"},
  };
  for (const Case& c : cases) {
    globalCodeMap.setEntry(1, c.global);
    EXPECT_EQ(translateCode(c.code, TranslationMode::Exec, c.transFirst), c.expected) << c.code;
  }
}

TEST_F(DriverTest, ModesReachTheHostWithTheirTerminators) {
  const std::string code = "x = 1; y = x + 2";
  EXPECT_EQ(translateCode(code, TranslationMode::Assign, true),
            "assign(x , 1);\r\nassign(y , x + 2);\r\n;\r\n");
  EXPECT_EQ(translateCode(code, TranslationMode::Assign, false), "x = 1;\r\ny = x + 2;\r\n;\r\n");
  EXPECT_EQ(translateCode(code, TranslationMode::Linear, false), "x = 1;\r\ny = x + 2;\r\n;\r\n");
  EXPECT_EQ(translateCode(code, TranslationMode::Plus, true),
            "assign(x , 1)+\r\nassign(y , x + 2);\r\n");
}

TEST_F(DriverTest, GlobalCodeOfEveryInstanceInAscendingAddressOrder) {
  globalCodeMap.setEntry(0x2000, "b=2");
  globalCodeMap.setEntry(0x1000, "a=1");
  // The empty entry that SetUp stores under key 1 sorts first and yields the bare terminator; it
  // adds no argument to exec3 below.
  EXPECT_EQ(collectGlobalCode(), ";\r\na=1;\r\nb=2;\r\n");
  EXPECT_EQ(translateCode("c=3", TranslationMode::Exec, true),
            "exec3(assign(a,1),assign(b,2),assign(c,3));\r\n");
}

TEST_F(DriverTest, NoSquareBracketSurvives) {
  const std::string result =
      translateCode("a[b[c]]=x[1;2]; f(y[)]; z = (q[", TranslationMode::Exec, false);
  EXPECT_EQ(result.find_first_of("[]"), std::string::npos) << result;
}

TEST_F(DriverTest, ATranslationThatFindsTheFlagSetIsTurnedAway) {
  // test_and_set returns the old value, so this both proves that the flag was clear and sets it.
  ASSERT_FALSE(translatorBusy.test_and_set());  // stands for a running translation
  EXPECT_EQ(translateCode("x=1", TranslationMode::Exec, false), "error: translator busy");
  EXPECT_TRUE(translatorBusy.test()) << "the flag belongs to the running translation";
  translatorBusy.clear();
  EXPECT_EQ(translateCode("x=1", TranslationMode::Exec, false), "x=1;\r\n");
}

TEST_F(DriverTest, EntryPassesTheHostTextThroughWhenNotTranslating) {
  EXPECT_EQ(translateForCompile(7, nullptr), nullptr);

  const char* notrans[] = {"//$notrans\r\nx=1", "//$notransfoo", "//$notrans"};
  // Comparing const char* compares addresses, so the host's own pointer has to come back. The
  // marker counts as a prefix, hence "//$notransfoo" passes too.
  for (const char* code : notrans) EXPECT_EQ(translateForCompile(7, code), code) << code;

  translationEnabled = 0;
  const char* code = "x=1";
  EXPECT_EQ(translateForCompile(7, code), code);
}

TEST_F(DriverTest, EntryHandsOutABufferOfItsOwn) {
  translateFirstLevel = 1;
  const char* code = "x=1; y=2";
  const char* result = translateForCompile(7, code);
  ASSERT_NE(result, code);
  EXPECT_STREQ(result, "exec2(assign(x,1),assign(y,2));\r\n");
  releaseCompileBuffer(result, code);

  // Near misses of the marker, by position, case or length, are translated into a new buffer.
  for (const char* other : {" //$notrans", "//$NOTRANS", "\r\n//$notrans", "//$notra"}) {
    const char* translated = translateForCompile(7, other);
    EXPECT_NE(translated, other) << other;
    releaseCompileBuffer(translated, other);
  }
}

}  // namespace
}  // namespace quorvane
