/*
 * Builds synthetic source texts, each repeating a pattern such as divisions, nested groups,
 * doubling defines or a file that includes itself. Texts with a byte target go through
 * repeatUnits, which appends whole units; the others are put together from repeated() and
 * defines(). The output depends only on the arguments, so equal calls give equal texts. Of the
 * tables, adversarialShapes and boundedWorkShapes hold functions to be called with a size or a
 * scale, while hostileShapes holds finished texts that are built on first use and kept.
 */
#include "testing/shapes/shapes.h"

#include <cstdio>
#include <functional>

namespace quorvane::shapes {

namespace {

// `head`, then units 0, 1, 2, ... while the text is shorter than `bytes`
// less the length of `foot`, then `foot`.
std::string repeatUnits(std::size_t bytes, std::string_view head,
                        const std::function<void(std::string&, std::size_t)>& appendUnit,
                        std::string_view foot = {}) {
  std::string text;
  // The extra room lets the last unit run past the target without a reallocation, as long as it is
  // shorter than that.
  text.reserve(bytes + 4096);
  text.append(head);
  // Units are never cut, so the text can exceed the target. In statementsInOneBlock with 20 bytes,
  // the body end is 18; the text grows from 7 to 17 to 27, and the foot makes it 29. A foot longer
  // than the target gives 0 instead of wrapping around.
  const std::size_t bodyEnd = bytes > foot.size() ? bytes - foot.size() : 0;
  // Each unit has to append at least one byte, or this loop does not end.
  for (std::size_t unit = 0; text.size() < bodyEnd; ++unit) appendUnit(text, unit);
  text.append(foot);
  return text;
}

std::string repeated(std::string_view piece, std::size_t count) {
  std::string out;
  out.reserve(piece.size() * count);
  for (std::size_t i = 0; i < count; ++i) out.append(piece);
  return out;
}

// The depth at which the translator still translates every block exactly.
constexpr std::size_t exactNestingDepth = 256;
// The rule names use four digits, so they run from k0000 to k0999 at equal length.
constexpr std::size_t ruleCount = 1000;

}  // namespace

std::string corpusLibraryDirectory() { return QUORVANE_EXAMPLES_DIR; }

std::string realisticCorpus(std::size_t bytes) {
  constexpr std::string_view head =
      "//$nimbrell_replacement=TAU->6.283185\r\n"
      "//$nimbrell_replacement_casesens=HALFPI ->1.570796\r\n"
      "#define SPEED 0.05\r\n"
      "#define AMP 0.8\r\n"
      "#define COUNT 64\r\n"
      "#define lerp(a,b,t) ((a)+((b)-(a))*(t))\r\n"
      "#define reg(n) reg ## n\r\n"
      "#define limit01(v) min(max(v,0),1)\r\n"
      "#include shared.txt\r\n";
  return repeatUnits(bytes, head, [](std::string& text, std::size_t unit) {
    // The number wraps, so unit 1000 repeats unit 0 and the lines stay of similar length however
    // large the corpus is.
    const std::string n = std::to_string(unit % 1000);
    text.append("/* Particle ").append(n).append(": one step of the animation. */\r\n");
    text.append("phase = phase + SPEED * TAU; // advance\r\n");
    text.append("x = sin(phase + ").append(n).append(") * AMP; y = cos(phase * 1.5) * AMP;\r\n");
    text.append("if(above(x, 0), r = limit01(x); g = 0.5, r = 0; g = limit01(-x));\r\n");
    text.append("loop(COUNT, megabuf[i + ")
        .append(n)
        .append("] = lerp(megabuf[i], x, 0.1); i = i + 1);\r\n");
    text.append("reg(07) = reg(07) + y / 2 * HALFPI;\r\n");
  });
}

std::string macroHeavyCorpus(std::size_t bytes) {
  constexpr std::string_view head =
      "#define SQ(v) ((v)*(v))\r\n"
      "#define K 3\r\n"
      "#define CAT(a,b) a ## b\r\n";
  return repeatUnits(bytes, head, [](std::string& text, std::size_t unit) {
    const std::string n = std::to_string(unit % 1000);
    text.append("/* stage ").append(n).append(" */\r\n");
    // Writes x0 to x5, for example "x0 = SQ(a0+K) / 2; // step 0".
    for (int line = 0; line < 6; ++line) {
      const std::string k = std::to_string(line);
      text.append("x").append(k).append(" = SQ(a").append(k).append("+K) / 2; // step ");
      text.append(k).append("\r\n");
    }
    text.append("if(above(x0, K), y = SQ(x1); z = SQ(K), y = 0); // branch\r\n");
    text.append("loop(K, t = t + SQ(t) * 0.5; u = CAT(reg, ").append(n).append(")); // loop\r\n");
  });
}

std::string divisions(std::size_t bytes) {
  // One line is 1006 bytes: 3 for the start, 100 divisions of 10 and 3 for the end. Being static,
  // it can be used in the lambda without a capture.
  static const std::string line = "x=1" + repeated("/1.0000001", 100) + ";\r\n";
  return repeatUnits(bytes, "", [](std::string& text, std::size_t) { text.append(line); });
}

std::string lineComments(std::size_t bytes) {
  return repeatUnits(bytes, "",
                     [](std::string& text, std::size_t) { text.append("x=1; //c\r\n"); });
}

std::string statementsInOneBlock(std::size_t bytes) {
  // The block opens in the head and closes in the foot, so the whole text is a single loop call
  // however many statements it holds.
  return repeatUnits(
      bytes, "loop(n,", [](std::string& text, std::size_t) { text.append("xx=yy+1.5;"); }, "z)");
}

std::string groupsInOneStatement(std::size_t bytes) {
  // No unit has a semicolon or line break, so the statement grows with the requested size.
  return repeatUnits(bytes, "x=0",
                     [](std::string& text, std::size_t) { text.append("+min(a,10)"); });
}

std::string macroCalls(std::size_t bytes) {
  return repeatUnits(bytes, "#define sq(n) reg ## n * n\r\nx=0",
                     [](std::string& text, std::size_t) { text.append("+sq(1234)"); });
}

std::string thousandRules(std::size_t bytes) {
  std::string head;
  char line[32];
  for (std::size_t rule = 0; rule < ruleCount; ++rule) {
    std::snprintf(line, sizeof line, "#define k%04zu %zu\r\n", rule, rule);
    head.append(line);
  }
  // The defines alone take 18890 bytes, so a smaller target yields no statements at all. Above
  // that, the statements use the rules in turn, from k0000 again after k0999.
  return repeatUnits(bytes, head, [](std::string& text, std::size_t unit) {
    char statement[32];
    std::snprintf(statement, sizeof statement, "x=k%04zu*2;\r\n", unit % ruleCount);
    text.append(statement);
  });
}

std::string nestingAtTheLimit(std::size_t bytes) {
  // Each line is 776 bytes and closes all its 256 groups, so the depth does not add up from line
  // to line.
  static const std::string block =
      repeated("f(", exactNestingDepth) + "x=1;y" + repeated(")", exactNestingDepth) + ";\r\n";
  return repeatUnits(bytes, "", [](std::string& text, std::size_t) { text.append(block); });
}

const std::vector<AdversarialShape>& adversarialShapes() {
  static const std::vector<AdversarialShape> list = {
      {"divisions", divisions},
      {"line_comments", lineComments},
      {"statements_in_one_block", statementsInOneBlock},
      {"groups_in_one_statement", groupsInOneStatement},
      {"macro_calls", macroCalls},
      {"thousand_rules", thousandRules},
      {"nesting_at_the_limit", nestingAtTheLimit},
  };
  return list;
}

namespace {

// Writes the same define `count` times, identical copies rather than numbered variants.
std::string defines(std::string_view line, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out.append("#define ").append(line).append("\r\n");
  return out;
}

}  // namespace

HostileShape plusDoubling() {
  // If each of the 22 copies acts once on the result of the one before, a single a becomes 2^22,
  // or 4194304, of them.
  return {"plus_doubling", "//$nimbrell_mode=plus\r\n" + defines("a a;a", 22) +
                               "x=" + repeated("(", exactNestingDepth) + "a" +
                               repeated(")", exactNestingDepth)};
}

HostileShape semicolonsInOneGroup(bool closed) {
  // By the same reckoning, 24 doublings make 16777216 letters b, and the last rule turns each into
  // three semicolons. The flag chooses whether the group around them is closed.
  return {closed ? "semicolons_in_a_group" : "semicolons_in_an_unclosed_group",
          defines("b bb", 24) + defines("b ;;;", 1) + (closed ? "x=f(b)" : "x=(b")};
}

HostileShape rulesRereadingAText() {
  // After 25 doublings come 200 rules that replace a by itself: the text stays the same, yet each
  // rule has all of it to look through.
  return {"rules_rereading_a_text", defines("a aa", 25) + defines("a a", 200) + "x=a"};
}

HostileShape chainAroundStatements() {
  return {"chain_around_statements",
          repeated("a=", 128) + repeated("(", 128) + repeated("x;", 32768) + repeated(")", 128),
          {},
          true};
}

HostileShape chainAroundASelfIncludingFile() {
  // The file brings 65536 bytes of statements and then names itself again, so following each
  // include without a limit would not end. The closing parentheses stand after the include, in the
  // outer text.
  return {
      "chain_around_a_self_including_file",
      repeated("a=", 128) + repeated("(", 128) + "\r\n#include big.txt\r\n" + repeated(")", 128),
      {{"big.txt", repeated("x;", 32768) + "\n#include big.txt"}}};
}

HostileShape manyActingRules() {
  std::string code;
  constexpr int rules = 4000;
  for (int i = 0; i < rules; ++i) {
    char line[32];
    std::snprintf(line, sizeof line, "#define k%05d q\r\n", i);
    code.append(line);
  }
  code.append("x=");
  for (int i = 0; i < rules; ++i) {
    char use[16];
    std::snprintf(use, sizeof use, "k%05d+", i);
    // Each name is used once and followed by 256 spaces, 263 bytes per use, so the 4000 uses span
    // 1052000 bytes.
    code.append(use).append(256, ' ');
  }
  // The zero gives the last plus sign its right operand.
  return {"many_acting_rules", code + "0"};
}

const std::vector<HostileShape>& hostileShapes() {
  static const std::vector<HostileShape> list = {
      plusDoubling(),        semicolonsInOneGroup(false), semicolonsInOneGroup(true),
      rulesRereadingAText(), chainAroundStatements(),     chainAroundASelfIncludingFile(),
      manyActingRules(),
  };
  return list;
}

HostileShape pasteYieldingNothing(int scale) {
  // At scale 1, 20 doublings can make 1048576 calls f(), each with an empty argument for a body
  // that pastes 3001 copies of it. The doubling rules must come before the one that turns x into
  // the call.
  return {"paste_yielding_nothing", defines("x xx", 20) + "#define x f()\r\n#define f(a) " +
                                        repeated("a##", 3000 * static_cast<std::size_t>(scale)) +
                                        "a\r\nx"};
}

namespace {

// A library file of `line` that ends by including itself, and code that
// holds `scale` - 1 mebibytes of the same lines before it includes it.
HostileShape selfIncluding(std::string_view name, std::string_view line, int scale) {
  // File lines carry one more carriage return than code lines, so the two line counts are worked
  // out from their own lengths.
  const std::string fileLine = std::string(line) + "\r\r\n";
  const std::string codeLine = std::string(line) + "\r\n";
  // Two lines fewer than would fit leave room for the closing include. With "#include zz" a line
  // is 14 bytes, so 28 are freed for the 16 of the include, and the file stays just under one
  // mebibyte.
  std::string file = repeated(fileLine, mebibyte / fileLine.size() - 2) + "#include big.txt";
  // Scale 1 gives no code lines, only the include. A scale below 1 would turn into a huge unsigned
  // count.
  const std::size_t codeLines = static_cast<std::size_t>(scale - 1) * mebibyte / codeLine.size();
  return {name, repeated(codeLine, codeLines) + "#include big.txt", {{"big.txt", std::move(file)}}};
}

}  // namespace

HostileShape failedLookups(int scale) {
  return selfIncluding("failed_lookups", "#include zz", scale);
}

HostileShape selfIncludedDefines(int scale) {
  return selfIncluding("self_included_defines", "#define k v", scale);
}

HostileShape doublingIntoStatements(int scale) {
  // Here the scale adds doublings rather than bytes: scale 1 allows for 2^23 copies and scale 2
  // for 2^46, while the text itself only gets 23 lines longer.
  return {"doubling_into_statements", defines("x xx", 23 * scale) + "#define x f(a,b);\r\nx"};
}

HostileShape doublingIntoComparisons(int scale) {
  return {"doubling_into_comparisons", defines("x xx", 22 * scale) + "#define x a==b;\r\nx"};
}

HostileShape callsOfTheWrongCount(int scale) {
  const std::string head = defines("f(a,b) x", 64);
  // Fills up to about 16 KiB per scale step. At scale 1 the head takes 1152 bytes, which leaves
  // 3808 calls of 4 bytes. The scale must be at least 1, or the subtraction wraps.
  const std::size_t calls = (16 * 1024 * static_cast<std::size_t>(scale) - head.size()) / 4;
  return {"calls_of_the_wrong_count", head + "y=" + repeated("f()+", calls) + "0"};
}

HostileShape plusStatementsDeepInside(int scale) {
  // The 255 groups are one fewer than exactNestingDepth, and all the statements sit inside the
  // innermost one.
  return {"plus_statements_deep_inside",
          "//$nimbrell_mode=plus\r\nx=" + repeated("(", 255) +
              repeated("a;", 32 * 1024 * static_cast<std::size_t>(scale)) + repeated(")", 255)};
}

HostileShape chainOfGroups(int scale) {
  return {"chain_of_groups",
          repeated("f(a=b)=", 64 * 1024 / 7 * static_cast<std::size_t>(scale)) + "x"};
}

HostileShape statementsNestedDeep(int scale) {
  static const std::string unit = repeated("f(", 200) + "x=1;y" + repeated(")", 200) + ";\r\n";
  // A unit is 608 bytes with 200 nested groups; scale 1 repeats it 13797 times, just under 8 MiB.
  return {"statements_nested_deep",
          repeated(unit, 8 * mebibyte * static_cast<std::size_t>(scale) / unit.size())};
}

HostileShape rulesThatSeldomAct(int scale) {
  std::string head;
  char line[32];
  for (int rule = 0; rule < 1000; ++rule) {
    std::snprintf(line, sizeof line, "#define k%04d %d\r\n", rule, rule);
    head.append(line);
  }
  return {"rules_that_seldom_act",
          repeatUnits(8 * mebibyte * static_cast<std::size_t>(scale), head,
                      [](std::string& text, std::size_t) {
                        // Of the thousand rules only k0007 is ever named; the other 999 find
                        // nothing to replace in these lines.
                        text.append("x = sin(t) * 2 + k0007; y = cos(t) / 3;\r\n");
                      })};
}

HostileShape millionParentheses(int scale) {
  const std::size_t count = 1000000 * static_cast<std::size_t>(scale);
  // All the opening parentheses come first, so the depth reaches the full count before anything
  // closes.
  return {"million_parentheses", std::string(count, '(') + std::string(count, ')')};
}

// Holds builders, not texts, so nothing is generated until one is called with a scale. Each name
// is written again in the shape its builder returns; rename both together.
const std::vector<BoundedWorkShape>& boundedWorkShapes() {
  static const std::vector<BoundedWorkShape> list = {
      {"paste_yielding_nothing", false, pasteYieldingNothing},
      {"failed_lookups", false, failedLookups},
      {"self_included_defines", false, selfIncludedDefines},
      {"doubling_into_statements", false, doublingIntoStatements},
      {"doubling_into_comparisons", false, doublingIntoComparisons},
      {"calls_of_the_wrong_count", true, callsOfTheWrongCount},
      {"plus_statements_deep_inside", true, plusStatementsDeepInside},
      {"chain_of_groups", true, chainOfGroups},
      {"statements_nested_deep", true, statementsNestedDeep},
      {"rules_that_seldom_act", true, rulesThatSeldomAct},
      {"million_parentheses", true, millionParentheses},
  };
  return list;
}

std::string chainAroundText(int links, int depth, std::size_t bytes) {
  // With 2 links, depth 1 and 3 bytes this gives "a=a=(xxx)". Negative counts would become huge
  // unsigned ones.
  return repeated("a=", static_cast<std::size_t>(links)) +
         repeated("(", static_cast<std::size_t>(depth)) + std::string(bytes, 'x') +
         repeated(")", static_cast<std::size_t>(depth));
}

std::string macroWithManyParameters(int parameters) {
  std::string head = "#define f(";
  std::string body;
  std::string call = "y=f(";
  for (int i = 0; i < parameters; ++i) {
    // Separators go before every item but the first. Two parameters give "#define f(a+0,a+1) a+0
    // a+1" and then "y=f(0,1)", so the call always has as many arguments as the define has
    // parameters.
    if (i > 0) {
      head.push_back(',');
      body.push_back(' ');
      call.push_back(',');
    }
    head.append("a+").append(std::to_string(i));
    body.append("a+").append(std::to_string(i));
    call.append(std::to_string(i));
  }
  return head + ") " + body + "\r\n" + call + ")";
}

}  // namespace quorvane::shapes
