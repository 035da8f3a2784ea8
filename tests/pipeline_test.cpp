/*
 * Feeds whole pieces of code through the translation and checks the final text, mostly by exact
 * comparison. The tests use translated() when only the text matters and translation() when the
 * flags and options that come with it are checked too. Inputs carries the global code and the
 * switch that turns "x=1" into "assign(x,1)". Expected strings include each CR LF, so a change in
 * terminators alone fails them.
 */
#include "translate/pipeline/pipeline.h"

#include <gtest/gtest.h>

#include "translation.h"

namespace quorvane {
namespace {

using testing::Inputs;
using testing::translated;
using testing::translation;

TEST(Pipeline, PutsGlobalCodeInFrontAndFinishesTheText) {
  struct Case {
    std::string global;
    bool transFirst;
    std::string code;
    std::string expected;
  };
  // The number in a BRACKETS marker is the count of "(" minus ")": 1 for "x = (1", -1 for "a =
  // b)". A "?" stands where that sum is zero but a ")" comes too early, as in "))((". Square
  // brackets do not count as nesting: the ";" in "megabuf[i;j]" ends a statement, and in
  // "f(a[1,x=2])" the "]" ends up inside the assign call.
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
    Inputs setup;
    setup.transFirst = c.transFirst;
    // Even an empty string is one entry and puts its own ";\r\n" in front, which shows inside the
    // BRACKETS markers above.
    setup.globalCode = {c.global};
    EXPECT_EQ(translated(c.code, setup), c.expected) << c.code;
  }
}

TEST(Pipeline, ModesReachTheHostWithTheirTerminators) {
  const std::string code = "x = 1; y = x + 2";
  // Assign and Linear end each statement with ";\r\n" and the finished text gets one more; Plus
  // joins with "+\r\n", so only the final one appears.
  EXPECT_EQ(translated(code, TranslationMode::Assign, true),
            "assign(x , 1);\r\nassign(y , x + 2);\r\n;\r\n");
  EXPECT_EQ(translated(code, TranslationMode::Assign, false), "x = 1;\r\ny = x + 2;\r\n;\r\n");
  EXPECT_EQ(translated(code, TranslationMode::Linear, false), "x = 1;\r\ny = x + 2;\r\n;\r\n");
  EXPECT_EQ(translated(code, TranslationMode::Plus, true),
            "assign(x , 1)+\r\nassign(y , x + 2);\r\n");
}

TEST(Pipeline, GlobalCodeOfEveryInstanceInTheOrderGiven) {
  Inputs setup;
  setup.transFirst = true;
  // The empty entry leaves no statement, so three remain and fit one exec3 call.
  setup.globalCode = {"", "a=1", "b=2"};
  EXPECT_EQ(translated("c=3", setup), "exec3(assign(a,1),assign(b,2),assign(c,3));\r\n");
  // Without any entry, only the one CR LF stands in front.
  setup.globalCode.clear();
  setup.transFirst = false;
  EXPECT_EQ(translated("x = (1", setup), "BRACKETS(1)->\r\nx = (1;<-BRACKETS;\r\n");
}

TEST(Pipeline, NoSquareBracketSurvives) {
  // The last "(" is never closed, so this also covers square brackets inside an error marker.
  const std::string result = translated("a[b[c]]=x[1;2]; f(y[)]; z = (q[");
  EXPECT_EQ(result.find_first_of("[]"), std::string::npos) << result;
}

TEST(Pipeline, NotransAtTheVeryStartLeavesTheCodeAsItIs) {
  // Only the prefix counts: "//$notransfoo" matches as well.
  for (const char* code : {"//$notrans\r\nx=1", "//$notransfoo", "//$notrans"}) {
    const TranslationResult result = translation(code);
    EXPECT_TRUE(result.leftUntranslated) << code;
    EXPECT_EQ(result.text, code);
  }
  for (const char* code : {" //$notrans", "//$NOTRANS", "\r\n//$notrans", "//$notra"}) {
    const TranslationResult result = translation(code);
    EXPECT_FALSE(result.leftUntranslated) << code;
    EXPECT_TRUE(result.text.ends_with(";\r\n")) << code;
  }
}

TEST(Pipeline, ReturnsWhatTheCommentCodesSet) {
  const TranslationResult result = translation(
      "//$nimbrell_mode=plus\r\n//$nimbrell_transfirst=on\r\n//$doautoclipboard\r\nx=1");
  EXPECT_TRUE(result.completed);
  EXPECT_EQ(result.options.mode, TranslationMode::Plus);
  EXPECT_TRUE(result.options.transFirst);
  EXPECT_TRUE(result.options.autoClipboardRequested);
  EXPECT_EQ(result.text, "assign(x,1);\r\n");
}

TEST(Pipeline, TwoTranslationsShareNothing) {
  // The options, the rules and the included files of one piece do not reach
  // the next, with nothing reset in between.
  EXPECT_EQ(translated("//$nimbrell_mode=linear\r\n#define K 3\r\nx=K; y=2"),
            "x=3;\r\ny=2;\r\n;\r\n");
  // K staying as written shows the rule is gone; the absent extra ";\r\n" shows Linear is too.
  EXPECT_EQ(translated("x=K; y=2"), "x=K;\r\ny=2;\r\n");
}

}  // namespace
}  // namespace quorvane
