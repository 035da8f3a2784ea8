/*
 * Pins the statement translator's output byte for byte, spaces and line ends included, so a change
 * in spacing fails as surely as a change in structure. Most tests build tables of input, mode,
 * flag and expected text, which one loop translates from depth 0. The last two look at one stage
 * each: cutting a block into statements, seen through the Linear form, and translating the groups
 * of a single statement. No state passes between cases.
 */
#include "translate/statements/block_translator.h"

#include <gtest/gtest.h>

#include "reference_operations.h"

namespace quorvane {
namespace {

using M = TranslationMode;

// One row of a table. transFirst matters for plain outermost assignments: with false, "x = 5"
// stays as written in Exec form, with true it becomes "assign(x , 5)". Assignments inside a call's
// parentheses are rewritten either way, except in Linear form.
struct BlockCase {
  std::string code;
  M mode;
  bool transFirst;
  std::string expected;
};

// A mismatch doesn't stop the loop, so one run reports every failing row; the message names code,
// mode and flag because all rows share this one check.
void expectTranslations(const std::vector<BlockCase>& cases) {
  for (const BlockCase& c : cases) {
    EXPECT_EQ(testing::translateBlock(c.code, 0, c.mode, c.transFirst), c.expected)
        << "code: " << c.code << "  mode " << static_cast<int>(c.mode)
        << (c.transFirst ? " transFirst" : "");
  }
}

TEST(TranslateBlock, FourFormsOfTheStatementTranslator) {
  const std::string ifCode = "if(above(a,0), b=1; c=2, d=3)";
  // Four statements show how Exec packs a block: the first three go into exec3, and that result
  // pairs with the fourth, giving exec2(exec3(x,y,z),w). Plus joins with "+" and a line break,
  // then one space per nesting level.
  const std::string loopCode = "loop(n, x = x + 1; y = y * 2; z = 0; w = 1)";
  expectTranslations({
      {"x = 1; y = x + 2", M::Exec, false, "x = 1;\r\ny = x + 2"},
      {"x = 1; y = x + 2", M::Exec, true, "exec2(assign(x , 1),assign(y , x + 2))"},
      {"x = 1; y = x + 2", M::Plus, true, "assign(x , 1)+\r\nassign(y , x + 2)"},
      {"x = 1; y = x + 2", M::Assign, true, "assign(x , 1);\r\nassign(y , x + 2);\r\n"},
      {"x = 1; y = x + 2", M::Assign, false, "x = 1;\r\ny = x + 2;\r\n"},
      {ifCode, M::Exec, false, "if(above(a,0),exec2(assign(b,1),assign(c,2)),assign(d,3))"},
      {ifCode, M::Plus, false, "if(above(a,0),assign(b,1)+\r\n assign(c,2),assign(d,3))"},
      {ifCode, M::Assign, false,
       "if(above(a;\r\n,0;\r\n);\r\n,assign(b,1);\r\nassign(c,2);\r\n,assign(d,3);\r\n);\r\n"},
      {ifCode, M::Linear, false, "if(above(a,0), b=1; c=2, d=3);\r\n"},
      {"megabuf(i) = v; megabuf[i+1] = w", M::Exec, false,
       "assign(megabuf(i) , v);\r\nassign(megabuf[i+1] , w)"},
      {"a = b = c", M::Exec, false, "assign(a ,assign(b , c))"},
      {"a = b = c", M::Exec, true, "assign(a ,assign(b , c))"},
      {loopCode, M::Exec, false,
       "loop(n,exec2(exec3(assign(x , x + 1),assign(y , y * 2),assign(z , 0)),assign(w , 1)))"},
      {loopCode, M::Plus, false,
       "loop(n,assign(x , x + 1)+\r\n assign(y , y * 2)+\r\n assign(z , 0)+\r\n assign(w , 1))"},
      {"f(g(a=1;b=2);c)", M::Plus, false, "f(g(assign(a,1)+\r\n  assign(b,2))+\r\n c)"},
      {"f(g(a=1;b=2);c)", M::Exec, false, "f(exec2(g(exec2(assign(a,1),assign(b,2))),c))"},
      {"x = (a; b)", M::Exec, false, "x = (exec2(a,b))"},
      {";; x = 1 ;\r\n\r\n  ", M::Exec, false, "x = 1"},
      {";; x = 1 ;\r\n\r\n  ", M::Linear, false, "x = 1;\r\n"},
  });
}

// Unbalanced code becomes a marker holding the surplus of "(" over ")": 1 for "x = (1", -1 for "a
// = b)", "?" where the counts match but the order is wrong. Inside it, parentheses turn into
// square brackets, and "=" and ";" into words. Square brackets in the source shield nothing, so
// "megabuf[i;j]" is cut at its ";". In Plus form only a statement's first group is joined with
// "+"; later ones use exec2.
TEST(TranslateBlock, GroupsAndMarkers) {
  expectTranslations({
      {"if(c, a=1; b=2, x(1,2))", M::Exec, false, "if(c,exec2(assign(a,1),assign(b,2)),x(1,2))"},
      {"(a; b) + (c)", M::Exec, false, "(exec2(a,b)) + (c)"},
      {"f(g(h(a;b)))", M::Exec, false, "f(g(h(exec2(a,b))))"},
      {"f(x)(y=1)", M::Exec, false, "f(x)(assign(y,1))"},
      {"f(a[1,x=2])", M::Exec, false, "f(a[1,assign(x,2]))"},
      {"megabuf[i;j] = 1", M::Exec, false, "megabuf[i;\r\nj] = 1"},
      {"x = (1", M::Exec, false, "BRACKETS[1]->x dummyequaldummy [1dummysemicolondummy<-BRACKETS"},
      {"a = b)", M::Exec, false, "BRACKETS[-1]->a dummyequaldummy b]dummysemicolondummy<-BRACKETS"},
      {"x = 1); (y", M::Exec, false,
       "BRACKETS[?]->x dummyequaldummy 1]dummysemicolondummy [y<-BRACKETS"},
      {"y = sin(t=1; t) + cos(u=2; u)", M::Plus, false,
       "y = sin(assign(t,1)+\r\n t) + cos(exec2(assign(u,2),u))"},
      {"x = f(a) + )(", M::Exec, false, "x = f(a)BRACKETS[?]-> + ][<-BRACKETS"},
      {")(a(b)c)(", M::Exec, false,
       ")(BRACKETS[1]->a[bdummysemicolondummy<-BRACKETS)BRACKETS[?]->c][<-BRACKETS"},
      {"))((", M::Exec, false, "BRACKETS[?]->]][[<-BRACKETS"},
      {"f( a , b )", M::Exec, false, "f(a,b)"},
      {"f()", M::Exec, false, "f()"},
      {"f(a,,b)", M::Exec, false, "f(a,,b)"},
  });
}

// Blank statements vanish in all four forms, but a tab isn't blank: after "x=1;" it counts as a
// second statement.
TEST(TranslateBlock, EdgeCases) {
  std::vector<BlockCase> cases;
  for (M mode : {M::Linear, M::Assign, M::Exec, M::Plus}) {
    for (bool transFirst : {false, true}) {
      cases.push_back({"", mode, transFirst, ""});
      cases.push_back({" ;\r\n;; \r\n", mode, transFirst, ""});
    }
  }
  for (M mode : {M::Exec, M::Plus, M::Assign}) {
    cases.push_back({"x = 5", mode, false, mode == M::Assign ? "x = 5;\r\n" : "x = 5"});
  }
  // An assignment to text containing "megabuf(" or "megabuf[" is rewritten even without
  // transFirst, so "xmegabuf(0)" qualifies and "megabuf (i)", with its space, doesn't. "a == b" is
  // read as a chain with an empty middle. Mode values outside the enumeration, 7 and -1 here, give
  // the Exec form.
  cases.insert(
      cases.end(),
      {
          {"x=1;\t", M::Exec, false, "x=1;\r\n\t"},
          {"x=1;\t", M::Exec, true, "exec2(assign(x,1),\t)"},
          {"x = 5", M::Exec, true, "assign(x , 5)"},
          {"xmegabuf(0) = 1", M::Exec, false, "assign(xmegabuf(0) , 1)"},
          {"exec2(a,b)=1", M::Exec, false, "exec2(a,b)=1"},
          {"megabuf (i) = 1", M::Exec, false, "megabuf (i) = 1"},
          {"megabuf[i] = 1", M::Exec, false, "assign(megabuf[i] , 1)"},
          {"f(a=1;)", M::Exec, false, "f(assign(a,1))"},
          {"a == b", M::Exec, false, "assign(a ,assign(, b))"},
          {"x = 1; y = x + 2", static_cast<M>(7), true, "exec2(assign(x , 1),assign(y , x + 2))"},
          {"x = 1; y = x + 2", static_cast<M>(-1), false, "x = 1;\r\ny = x + 2"},
      });
  expectTranslations(cases);
}

// The Linear form is the statements as cut, trimmed and ended.
TEST(SplitStatements, CutsOnlyAtTopLevelSemicolons) {
  const std::pair<std::string, std::string> cases[] = {
      {"a;b;", "a;\r\nb;\r\n"},
      {"f(a;b)", "f(a;b);\r\n"},
      {"x", "x;\r\n"},
      {"a = b)", "BRACKETS[-1]->a dummyequaldummy b]dummysemicolondummy<-BRACKETS;\r\n"},
  };
  for (const auto& [code, expected] : cases) {
    EXPECT_EQ(testing::translateBlock(code, 0, M::Linear, false), expected) << code;
  }
}

// At this stage a ";" outside parentheses cuts nothing, so "a[i;j] = b" comes back unchanged.
TEST(TranslateGroups, LeavesAStatementWithoutParenthesesAlone) {
  EXPECT_EQ(testing::translateGroups("a[i;j] = b", 0, M::Exec), "a[i;j] = b");
  EXPECT_EQ(testing::translateGroups("f( x ;y)+g(a;b)", 0, M::Plus), "f(x+\r\n y)+g(exec2(a,b))");
}

}  // namespace
}  // namespace quorvane
