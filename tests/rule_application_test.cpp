/*
 * Checks how replacement rules and function-like macros change a text. Rules go into a RuleTable,
 * and applyRules then edits the text in place within a WorkBudget; tests that call translated send
 * #define lines through the whole translator instead. Hand-written cases fix exact results, while
 * random tests compare macro templates, macro expansion, the searches and the passing over of idle
 * rules with slow, simple versions of the same work. The random generators have fixed seeds, and
 * each test builds its own tables and budgets, so the tests can run in any order.
 */
#include "rules/rule_application.h"

#include <random>

#include <gtest/gtest.h>

#include "base/substring_search.h"
#include "base/text_utils.h"
#include "reference_operations.h"
#include "rules/key_presence.h"
#include "rules/macro_template.h"
#include "rules/rule_action.h"
#include "rules/rule_table.h"
#include "translation.h"

namespace quorvane {
namespace {

using K = RuleKind;
using testing::Inputs;
using testing::translated;

struct Rule {
  K kind;
  std::string source;
  std::string replacement;
};

// The rules are added in the order listed, and that order is part of what a case checks.
struct Case {
  std::vector<Rule> rules;
  std::string input;
  std::string expected;
};

// Each case gets a new table and budget, so neither rules nor spent work carry over to the next.
// The failure message reads the first rule, so a case must have at least one.
void expectApplied(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    RuleTable rules;
    for (const Rule& rule : c.rules) rules.add(rule.source, rule.replacement, rule.kind);
    std::string text = c.input;
    WorkBudget budget{TranslationBounds{}};
    applyRules(text, rules, budget);
    EXPECT_EQ(text, c.expected) << "input: " << c.input << "  first rule: " << c.rules[0].source
                                << " -> " << c.rules[0].replacement;
  }
}

// Plain rules match anywhere, even inside a word: "PI" turns "spin" into "s3.14159n". Matches are
// taken from the left without overlap and replaced text is not searched again by the same rule, so
// "aa" to "b" makes "bA" of "AaA", and "a" to "AA" ends. Case is ignored for ASCII letters only,
// which is why the byte C4 does not match E4. An empty source, the Pattern kind and a value
// outside the named kinds leave the text alone.
TEST(ApplyRules, ReplacementsWithAndWithoutRegardToCase) {
  expectApplied({
      {{{K::IgnoreCase, "speed", "sp"}}, "Speed=SPEED*speed;", "sp=sp*sp;"},
      {{{K::CaseSensitive, "speed", "sp"}}, "Speed=SPEED*speed;", "Speed=SPEED*sp;"},
      {{{K::IgnoreCase, "PI", "3.14159"}}, "spin=pi*2;", "s3.14159n=3.14159*2;"},
      {{{K::IgnoreCase, "a", "AA"}}, "aAb", "AAAAb"},
      {{{K::IgnoreCase, "aa", "b"}}, "AaA", "bA"},
      {{{K::IgnoreCase, "\xC4x", "y"}}, "\xC4X \xE4x", "y \xE4x"},
      {{{K::IgnoreCase, "", "x"}}, "abc", "abc"},
      {{{K::CaseSensitive, "", "x"}}, "abc", "abc"},
      {{{K::Pattern, "a", "b"}}, "a=b;", "a=b;"},
      {{{static_cast<K>(7), "a", "b"}}, "a=b;", "a=b;"},
      // Rules act in the order they were added, each on what the last left.
      {{{K::CaseSensitive, "a", "b"}, {K::CaseSensitive, "b", "c"}}, "ab", "cc"},
      {{{K::CaseSensitive, "b", "c"}, {K::CaseSensitive, "a", "b"}}, "ab", "bc"},
      {{{K::IgnoreCase, "x", "1"}, {K::IgnoreCase, "X", "2"}}, "x", "1"},
  });
}

// A call is the name directly followed by "(", found even inside a word, so f expands in "elf(1)"
// but k does not in "k (1)". Only parentheses shield commas: "m([a,b])" has two arguments and
// stays as it is for a macro of one. Arguments keep their spaces and are not expanded again, so
// "m(m(1))" becomes "m(1)*2". A call that never closes ends the search, and complete calls inside
// it stay too.
TEST(ApplyRules, ExpandsFunctionLikeMacros) {
  // In a body, a parameter is replaced only as a whole identifier, where digits, "_" and "." count
  // as identifier bytes: of "x.y+xx+x" only the last x changes. A "##" next to a parameter joins
  // its neighbours and takes the spaces around it along; elsewhere it stays as text, as in "a + ##
  // + b". Empty parentheses still declare one parameter, an empty one, so both "now()" and
  // "now(1)" expand.
  expectApplied({
      {{{K::CStyle, "sq(v)", "(v)*(v)"}}, "y=sq(x+1)*2;", "y=(x+1)*(x+1)*2;"},
      {{{K::CStyle, "sq(v)", "v*v"}}, "y=sq(x+1);", "y=x+1*x+1;"},
      {{{K::CStyle, "f(a,b)", "a+b"}}, "y=f(g(1,2),3);", "y=g(1,2)+3;"},
      {{{K::CStyle, "f(a,b)", "a+b"}}, "y=f(1);", "y=f(1);"},
      {{{K::CStyle, "f(a,b)", "a+b"}}, "y=f(1)+f(2,3)+f(4,5,6);", "y=f(1)+2+3+f(4,5,6);"},
      {{{K::CStyle, "cat(a,b)", "a ## b"}}, "z=cat(ab,cd);", "z=abcd;"},
      {{{K::CStyle, "pre(n)", "key ## n"}}, "z=pre(1);", "z=key1;"},
      {{{K::CStyle, "post(n)", "n ## v"}}, "z=post(1);", "z=1v;"},
      {{{K::CStyle, "j(a,b,c)", "a ## x ## b ## c"}}, "z=j(1,2,3);", "z=1x23;"},
      {{{K::CStyle, "m(a,b,c)", "t=a ## _ ## b; u = c+a"}}, "m(1,2,3)", "t=1_2; u = 3+1"},
      {{{K::CStyle, "k(a)", "[a]"}}, "z=k(1)+k(2)+k(3);", "z=[1]+[2]+[3];"},
      {{{K::CStyle, "k(a)", "[a]"}}, "z=k (1);", "z=k (1);"},
      {{{K::CStyle, "k(a)", "[a]"}}, "z=K(1);", "z=K(1);"},
      {{{K::CStyle, "m(x)", "x*2"}}, "y=m( 1 );", "y= 1 *2;"},
      {{{K::CStyle, "m(x)", "x*2"}}, "y=m(m(1));", "y=m(1)*2;"},
      {{{K::CStyle, "m(x)", "x*2"}}, "y=m(1)+m(2", "y=1*2+m(2"},
      {{{K::CStyle, "m(x)", "x*2"}}, "y=m(1+m(2)+m(3)", "y=m(1+m(2)+m(3)"},
      {{{K::CStyle, "m(x)", "x"}}, "m([a,b])", "m([a,b])"},
      {{{K::CStyle, "f(a)", "a*2"}}, "y=elf(1);", "y=el1*2;"},
      {{{K::CStyle, "ab(x)", "x.y+xx+x"}}, "y=ab(1);", "y=x.y+xx+1;"},
      {{{K::CStyle, "ab(x)", "2x+x_+_x+x"}}, "ab(1)", "2x+x_+_x+1"},
      {{{K::CStyle, "now()", "time(0)"}}, "t=now();", "t=time(0);"},
      {{{K::CStyle, "now()", "time(0)"}}, "t=now(1);", "t=time(0);"},
      {{{K::CStyle, "c(a)", "1"}}, "c(x)+c((y,z))", "1+1"},
      {{{K::CStyle, "f(a,b)", "a + ## + b"}}, "f(1,2)", "1 + ## + 2"},
      {{{K::CStyle, "f(a)", "## a"}}, "f(1)", "## 1"},
      {{{K::CStyle, "f(a)", "a ## ## b"}}, "f(1)", "1## b"},
      {{{K::CStyle, "f( a , b )", "b-a"}}, "f(1,2)", "2-1"},
      // The first parameter with the text wins; the last byte of the head
      // is dropped whatever it is.
      {{{K::CStyle, "f(a,a)", "a"}}, "f(1,2)", "1"},
      {{{K::CStyle, "f(a,bx", "a+b+bx"}}, "f(1,2)", "1+2+bx"},
      {{{K::CStyle, "g", "x"}}, "g(1)+g()+g(1,2)", "x+x+g(1,2)"},
      // A parameter holding other bytes than identifier bytes.
      {{{K::CStyle, "f(a+b,a)", "a+b*a"}}, "f(1,2)", "1*2"},
      {{{K::CStyle, "f(a b)", "a b+a"}}, "f(1)", "1+a"},
      // The empty name: every "(" opens a call.
      {{{K::CStyle, "", "B"}}, "x(a)+(b,c)", "xB+(b,c)"},
      // Macros in table order: an expansion only meets the rules after it.
      {{{K::CStyle, "A(x)", "B(x)"}, {K::CStyle, "B(y)", "y+1"}}, "q=A(2);", "q=2+1;"},
      {{{K::CStyle, "B(y)", "y+1"}, {K::CStyle, "A(x)", "B(x)"}}, "q=A(2);", "q=B(2);"},
  });
}

// Applying rules must not fold, trim or cut the stored sources, since the same table can be
// applied to further texts. The text goes from "pi+m(1)" to "3+m(1)" and then to "3+1", so both
// kinds of rule have really been used before the table is checked.
TEST(ApplyRules, LeavesTheStoredRulesAsTheyWereAdded) {
  RuleTable rules;
  rules.add("PI", "3", K::IgnoreCase);
  rules.add("m(a)", "a", K::CStyle);
  std::string text = "pi+m(1)";
  WorkBudget budget{TranslationBounds{}};
  applyRules(text, rules, budget);
  EXPECT_EQ(text, "3+1");
  ASSERT_EQ(rules.size(), 2u);
  EXPECT_EQ(rules.at(0).source, "PI");
  EXPECT_EQ(rules.at(1).source, "m(a)");
}

// The second call uses K without defining it and must get K back, which would fail if the define
// from the first call outlived its translation.
TEST(ApplyRules, EveryTranslationStartsWithAnEmptyTable) {
  EXPECT_EQ(translated("#define K 3\r\nx=K", TranslationMode::Linear, false), "x=3;\r\n;\r\n");
  EXPECT_EQ(translated("x=K", TranslationMode::Linear, false), "x=K;\r\n;\r\n");
  // A #define in the global code is in force in every piece.
  Inputs withDefine;
  withDefine.mode = TranslationMode::Linear;
  withDefine.globalCode = {"#define K 4\r\n"};
  EXPECT_EQ(translated("x=K", withDefine), "x=4;\r\n;\r\n");
}

TEST(ApplyRules, GiveUpRatherThanGrowTheTextWithoutBound) {
  // Each macro makes two calls of the next one: 2^40 copies of "1" in the end.
  std::string doubling;
  // The levels are written from 40 down to 1 because an expansion only meets the rules after it.
  // In the opposite order, d40 would expand once and its calls of d39 would stay as text, so
  // nothing would grow.
  for (int level = 40; level > 0; --level) {
    doubling += "#define d" + std::to_string(level) + "(x) d" + std::to_string(level - 1) +
                "(x)+d" + std::to_string(level - 1) + "(x)\r\n";
  }
  doubling += "#define d0(x) x\r\ny=d40(1)";
  EXPECT_EQ(translated(doubling), "error: translation failed");

  // Each rule multiplies the text by 16: 16^8 bytes in the end.
  std::string growing;
  // The same define is repeated on purpose: each copy acts on what the one before it left, so the
  // single "a" of "y=a" would become 16 bytes, then 256, and about 4.3 billion after the eighth.
  for (int rule = 0; rule < 8; ++rule) growing += "#define a aaaaaaaaaaaaaaaa\r\n";
  EXPECT_EQ(translated(growing + "y=a"), "error: translation failed");

  // Below the bound both work as ever.
  EXPECT_EQ(translated("#define d1(x) d0(x)+d0(x)\r\n#define d0(x) x\r\ny=d1(2)"), "y=2+2;\r\n");
}

TEST(MacroTemplate, CutsTheBodyAtEachUseOfAParameter) {
  WorkBudget budget{TranslationBounds{}};
  // A piece is a literal followed by the index of the parameter used after it. The body splits
  // into "t=" and a, "_" and b, "; u = " and c, "+" and a. The "##" marks and the spaces around
  // them belong to no literal, and as the body ends with a use, the tail is empty.
  const MacroTemplate macro = buildMacroTemplate("m(a,b,c)", "t=a ## _ ## b; u = c+a", budget);
  EXPECT_EQ(macro.name, "m");
  EXPECT_EQ(macro.parameters, (std::vector<std::string>{"a", "b", "c"}));
  // This has to be an ASSERT, since the loop below would read past the end of a shorter list.
  ASSERT_EQ(macro.pieces.size(), 4u);
  const std::pair<std::string, std::size_t> expected[] = {
      {"t=", 0}, {"_", 1}, {"; u = ", 2}, {"+", 0}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(macro.pieces[i].literal, expected[i].first) << i;
    EXPECT_EQ(macro.pieces[i].parameter, expected[i].second) << i;
  }
  EXPECT_EQ(macro.tail, "");

  // An empty head still has one parameter, the empty text. It is never found in a body, so there
  // are no pieces and the whole body is the tail.
  const MacroTemplate empty = buildMacroTemplate("", "body", budget);
  EXPECT_EQ(empty.name, "");
  EXPECT_EQ(empty.parameters, (std::vector<std::string>{""}));
  EXPECT_TRUE(empty.pieces.empty());
  EXPECT_EQ(empty.tail, "body");
}

// At each place where an identifier begins, the parameters tried one by one
// in order, as the template is defined; bodies without "##", so each
// literal is the body text in front of its use.
TEST(MacroTemplate, FindsTheUsesThatTryingEachParameterInOrderFinds) {
  std::mt19937 random(11);
  // Identifier bytes are mixed with signs so that parameters can begin, end or break off in the
  // middle of a word. There is no "#", so no body joins anything, and no ",", so a random
  // parameter is not cut in two.
  const std::string alphabet = "ab1.+-( ";
  auto randomText = [&](std::size_t size) {
    std::string text;
    while (text.size() < size) text.push_back(alphabet[random() % alphabet.size()]);
    return text;
  };
  for (int round = 0; round < 3000; ++round) {
    std::string head = "m(";
    const int count = 1 + static_cast<int>(random() % 6);
    // Half from a few that overlap and repeat, half at random.
    const std::vector<std::string> overlapping = {"a", "a+", "a+b", "a+1", "ab", "a.", "b-"};
    for (int i = 0; i < count; ++i) {
      head += i > 0 ? "," : "";
      head +=
          random() % 2 == 0 ? overlapping[random() % overlapping.size()] : randomText(random() % 5);
    }
    head += ")";
    const std::string body = randomText(random() % 40);
    WorkBudget budget{TranslationBounds{}};
    const MacroTemplate macro = buildMacroTemplate(head, body, budget);

    std::vector<std::pair<std::string, std::size_t>> expected;
    // The end of the last use, where the next literal starts.
    std::size_t mark = 0;
    for (std::size_t at = 0; at < body.size();) {
      const bool begins =
          isIdentifierByte(body[at]) && (at == 0 || !isIdentifierByte(body[at - 1]));
      // The number of parameters stands for "none fits", as no valid index reaches it.
      std::size_t used = macro.parameters.size();
      for (std::size_t p = 0; begins && p < macro.parameters.size(); ++p) {
        // Names are read back from the template and not from the head, because the template trims
        // them.
        const std::string& parameter = macro.parameters[p];
        const std::size_t after = at + parameter.size();
        // A use must also end where an identifier ends. In "a+1" the parameter "a+" is refused
        // because "1" follows it, and a later "a" is still tried and fits. An empty parameter is
        // always refused, since the byte right after it is the identifier byte at this position;
        // so each use moves the scan forward by at least one byte.
        if (body.compare(at, parameter.size(), parameter) == 0 && after <= body.size() &&
            (after == body.size() || !isIdentifierByte(body[after]))) {
          used = p;
          break;
        }
      }
      if (used == macro.parameters.size()) {
        ++at;
        continue;
      }
      expected.emplace_back(body.substr(mark, at - mark), used);
      at += macro.parameters[used].size();
      // Text before this point is already in a literal or a use, and what is left after the last
      // use must be the tail.
      mark = at;
    }
    std::vector<std::pair<std::string, std::size_t>> found;
    for (const MacroPiece& piece : macro.pieces) found.emplace_back(piece.literal, piece.parameter);
    ASSERT_EQ(found, expected) << "head " << head << " body " << body;
    EXPECT_EQ(macro.tail, body.substr(mark)) << "head " << head << " body " << body;
  }
}

// With three letters, needles of up to 6 bytes and texts of up to 48, full and partial matches are
// frequent and often overlap. Needles can be empty, and a plain find reports those at the starting
// position itself.
TEST(SubstringSearch, FindsWhatAPlainFindFinds) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> letter(0, 2);
  std::uniform_int_distribution<int> length(0, 12);
  auto randomText = [&](int size) {
    std::string text;
    for (int i = 0; i < size; ++i) text.push_back(static_cast<char>('a' + letter(random)));
    return text;
  };
  for (int round = 0; round < 2000; ++round) {
    const std::string needle = randomText(length(random) / 2);
    const std::string text = randomText(length(random) * 4);
    const SubstringSearch search(needle);
    // One start past the end is included, where even an empty needle is not found.
    for (std::size_t from = 0; from <= text.size() + 1; ++from) {
      ASSERT_EQ(search.findIn(text, from), text.find(needle, from))
          << "needle " << needle << " text " << text << " from " << from;
    }
  }
}

// The expected place comes from lowering copies of both texts and searching those. Lowering keeps
// every byte at its position, so the places compare directly. The "[" adds a byte that has no
// other case and comes right after "Z" in ASCII.
TEST(SubstringSearch, FoldedFindsWhatAFindInFoldedCopiesFinds) {
  std::mt19937 random(9);
  const std::string letters = "aAbB[";
  std::uniform_int_distribution<std::size_t> letter(0, letters.size() - 1);
  std::uniform_int_distribution<int> length(0, 12);
  auto randomText = [&](int size) {
    std::string text;
    for (int i = 0; i < size; ++i) text.push_back(letters[letter(random)]);
    return text;
  };
  for (int round = 0; round < 2000; ++round) {
    const std::string needle = randomText(length(random) / 2);
    const std::string text = randomText(length(random) * 4);
    std::string foldedNeedle = needle;
    std::string foldedText = text;
    toLowerAscii(foldedNeedle);
    toLowerAscii(foldedText);
    const SubstringSearch search(needle, LetterCase::Folded);
    for (std::size_t from = 0; from <= text.size() + 1; ++from) {
      ASSERT_EQ(search.findIn(text, from), foldedText.find(foldedNeedle, from))
          << "needle " << needle << " text " << text << " from " << from;
    }
  }
}

// Twenty short keys from five letters often repeat, overlap or contain one another, and each must
// still get its own answer.
TEST(KeyPresence, FindsWhatAFoldedSearchFinds) {
  std::mt19937 random(11);
  const std::string letters = "aAbB(";
  std::uniform_int_distribution<std::size_t> letter(0, letters.size() - 1);
  auto randomText = [&](std::size_t size) {
    std::string text;
    for (std::size_t i = 0; i < size; ++i) text.push_back(letters[letter(random)]);
    return text;
  };
  auto foldedCopy = [](std::string text) {
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  };
  for (int round = 0; round < 300; ++round) {
    std::vector<std::string> keys;
    for (int k = 0; k < 20; ++k) keys.push_back(randomText(random() % 5));
    // The views point into the strings of keys, so keys must be complete by now and stay
    // unchanged: another push_back could move the strings and leave the views dangling.
    const std::vector<std::string_view> views(keys.begin(), keys.end());
    const KeyPresence presence(views);
    const std::string text = randomText(random() % 40);
    const std::vector<bool> present = presence.presentIn(text);
    for (std::size_t k = 0; k < keys.size(); ++k) {
      // An empty key counts as absent, although a plain find would report it at position 0.
      const bool expected =
          !keys[k].empty() && foldedCopy(text).find(foldedCopy(keys[k])) != std::string::npos;
      ASSERT_EQ(present[k], expected) << "key " << keys[k] << " text " << text;
    }
  }
}

// Macro expansion done the plain way: search, findClosingParen on the
// call, split the arguments at top-level commas, expand or keep.
std::string expandedThePlainWay(std::string_view text, const std::string& head,
                                const std::string& body) {
  WorkBudget budget{TranslationBounds{}};
  const MacroTemplate macro = buildMacroTemplate(head, body, budget);
  // The name and "(" must be adjacent. With an empty name this is just "(", so any opening
  // parenthesis starts a call.
  const std::string callStart = macro.name + "(";
  std::string out;
  std::string_view rest = text;
  for (;;) {
    const std::size_t q = rest.find(callStart);
    if (q == std::string_view::npos) break;
    out.append(rest.substr(0, q));
    const std::string_view call = rest.substr(q);
    // The count starts at the name and not at its "(", which matters for a name that holds ")".
    // For the name "a)b", the text "a)b(x)" never comes back to zero at a ")" and so has no end,
    // while "a)b((x)" closes at its last byte with "(x" as the argument.
    const std::size_t close = testing::findClosingParen(call);
    // Without an end the search stops for good: everything from this call on is copied as it
    // stands, later complete calls included.
    if (close == notFound) {
      rest = call;
      break;
    }
    const std::string_view list = call.substr(callStart.size(), close - callStart.size());
    std::vector<std::string_view> arguments;
    long depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (list[i] == '(') ++depth;
      if (list[i] == ')') --depth;
      if (list[i] == ',' && depth == 0) {
        arguments.push_back(list.substr(start, i - start));
        start = i + 1;
      }
    }
    // The text after the last comma is an argument too, so an empty list gives one empty argument,
    // which fits the one empty parameter of "h()".
    arguments.push_back(list.substr(start));
    // A call with the wrong number of arguments is kept whole, and calls inside it are passed over
    // with it: for "f(a)", the text "f(1,f(2))" stays unchanged.
    if (arguments.size() != macro.parameters.size()) {
      out.append(call.substr(0, close + 1));
    } else {
      for (const MacroPiece& piece : macro.pieces) {
        out.append(piece.literal).append(arguments[piece.parameter]);
      }
      out.append(macro.tail);
    }
    // The search goes on after the call in the input and never looks at what was written, so a
    // macro cannot expand its own result and the loop ends.
    rest = call.substr(close + 1);
  }
  out.append(rest);
  return out;
}

// The plain version takes its pieces from buildMacroTemplate, so this test is about finding calls,
// matching parentheses and splitting arguments. How a body is cut into pieces is checked by the
// MacroTemplate tests above.
TEST(ApplyRules, ExpandsMacrosAsThePlainWayDoes) {
  // Texts long enough to put calls, commas and parentheses at every place
  // around 16-byte blocks; names with ")" and the empty name.
  std::mt19937 random(5);
  const std::vector<std::string> heads = {"f(a,b)", "f(a)", "fg(x, y ,z)", "h()",
                                          "a)b(x)", "(v)",  "f(a,a)"};
  const std::vector<std::string> bodies = {"a+b", "[a]", "x ## y ## z", "v", "", "a)b(a"};
  // Commas and both parentheses appear twice to make them more likely, so that nested, unclosed
  // and wrongly counted calls are common.
  const std::string alphabet = "f(),,g)(ab ";
  for (int round = 0; round < 3000; ++round) {
    const std::string head = heads[random() % heads.size()];
    const std::string body = bodies[random() % bodies.size()];
    std::string text;
    const std::size_t size = random() % 90;
    while (text.size() < size) {
      // About one step in six writes a complete call start, since single random letters would
      // rarely spell one for the longer names.
      if (random() % 6 == 0) {
        text += macroName(head);
        text += "(";
      } else {
        text.push_back(alphabet[random() % alphabet.size()]);
      }
    }
    RuleTable rules;
    rules.add(head, body, K::CStyle);
    std::string applied = text;
    WorkBudget budget{TranslationBounds{}};
    applyRules(applied, rules, budget);
    ASSERT_EQ(applied, expandedThePlainWay(text, head, body))
        << "head " << head << " body " << body << " text " << text;
  }
}

// Rules that find nothing are passed over once the table's keys have been
// looked up; the result must be the same as asking every rule in turn.
TEST(ApplyRules, PassingOverIdleRulesChangesNothing) {
  std::mt19937 random(3);
  auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
  const std::vector<std::string> sources = {"a", "A", "b", "ab", "Ba", "bb", "", "aB("};
  const std::vector<std::string> heads = {"a(x)", "b(x,y)", "B(x)", "ab()", "(x)", "a(x,y)"};
  const std::vector<std::string> bodies = {"x", "b", "", "x+y", "(y)", "B"};
  const std::vector<std::string> texts = {"a(b)+B(a,b)", "ab(ab)bA", "b(a(b),B)a", "aBab((a)", "x"};

  for (int round = 0; round < 200; ++round) {
    RuleTable rules;
    // With 300 rules from eight sources and six heads, repeats are certain, so the same key
    // belongs to many rules at different places in the order.
    for (int n = 0; n < 300; ++n) {
      const K kind = static_cast<K>(random() % 4);
      if (kind == K::CStyle) {
        rules.add(pick(heads), pick(bodies), kind);
      } else {
        const std::string source = pick(sources);
        // The replacement is a beginning of the source, from nothing to all of it, so these rules
        // never lengthen the text however many act. They can still create keys that were absent at
        // first: when "a" is replaced by nothing, "bab" becomes "bb", and a later rule for "bb"
        // must not be passed over.
        rules.add(source, source.substr(0, random() % (source.size() + 1)), kind);
      }
    }
    std::string text;
    for (int n = 0; n < 6; ++n) text += pick(texts);

    std::string expected = text;
    std::string spare;
    WorkBudget one{TranslationBounds{}};
    // The yardstick asks every rule in table order, idle or not, and uses its own budget so that
    // its work is not charged to the run under test.
    for (std::size_t i = 0; i < rules.size(); ++i) applyRule(expected, rules.at(i), one, spare);
    WorkBudget budget{TranslationBounds{}};
    applyRules(text, rules, budget);
    ASSERT_EQ(text, expected) << "round " << round;
  }
}

}  // namespace
}  // namespace quorvane
