// Generated code for the benchmarks and the small-stack test: preset-like
// code, and shapes that push one part of the translator to its limit.
//
// Every generator repeats a unit until the text reaches the size asked for,
// so a shape keeps its density: the adversarial shapes hold about 100,000 of
// their items per MiB (800,000 in 8 MiB), and a per-item cost that grows
// with the text shows up as a worse than linear ratio between two sizes.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::shapes {

inline constexpr std::size_t mebibyte = std::size_t{1} << 20;

// The directory whose files the realistic corpus includes: #include reads
// from it when the corpus is translated.
std::string corpusLibraryDirectory();

// Preset-like code: comment codes, #define constants and function-like
// macros with "##", an #include of a shipped file, then assignments,
// if(/loop( groups with ";" inside, megabuf indexing, line and block
// comments, repeated until the text holds at least `bytes`.
std::string realisticCorpus(std::size_t bytes);

// Preset-like code heavy with macros: every line calls a function-like
// macro (`x0 = SQ(a0+K) / 2;` with `#define SQ(v) ((v)*(v))` and
// `#define K 3`) and ends with a line comment; every few lines a block
// comment, an if( with ";" inside, a loop( and a "##" paste.
std::string macroHeavyCorpus(std::size_t bytes);

struct AdversarialShape {
  std::string_view name;
  std::string (*generate)(std::size_t bytes);
};

// "/" as division, each kept through the comment scan.
std::string divisions(std::size_t bytes);
// Line comments, one per short statement.
std::string lineComments(std::size_t bytes);
// Statements of one nested block, which chain into one exec3( tree.
std::string statementsInOneBlock(std::size_t bytes);
// Parenthesis groups of one statement.
std::string groupsInOneStatement(std::size_t bytes);
// Calls of one function-like macro with "##" in its body.
std::string macroCalls(std::size_t bytes);
// 1,000 #define rules, every one of which acts on the text.
std::string thousandRules(std::size_t bytes);
// Blocks nested exactly as deep as the translator translates exactly.
std::string nestingAtTheLimit(std::size_t bytes);

const std::vector<AdversarialShape>& adversarialShapes();

// Short code that asks for far more work or memory than any translation may
// take: each must end with the failure text within the bounds, quickly. A
// shape with files includes them from a testing::MemoryIncludeSource.
struct HostileShape {
  std::string_view name;
  std::string code;
  std::map<std::string, std::string> files = {};
  // Translates within the usual bounds (its work counted level by level);
  // it passes small ones.
  bool translatesWithinTheUsualBounds = false;
};

// Plus form, 22 rules that each double the statements, 256 "(" around them:
// ~260 bytes of output per statement.
HostileShape plusDoubling();
// Rules that grow the text to 48 MiB of ";" inside one "(", unclosed (so
// the block becomes one marker) or closed (millions of statements).
HostileShape semicolonsInOneGroup(bool closed);
// 25 rules that double a text of "a", then 200 that rewrite it unchanged.
HostileShape rulesRereadingAText();
// 128 chained "=" around 128 "(" holding 64 KB of statements.
HostileShape chainAroundStatements();
// The same around a 64 KB file that includes itself.
HostileShape chainAroundASelfIncludingFile();
// 4,000 rules, each acting on a 1 MB text.
HostileShape manyActingRules();

const std::vector<HostileShape>& hostileShapes();

// Shapes of bounded work, round two: code whose work went uncounted, or
// whose cost grew faster than what it holds. Each is made at `scale` times
// its size (the benchmarks take 1 and 4). Some end with the failure text;
// the others translate, as they must, within the usual bounds.
struct BoundedWorkShape {
  std::string_view name;
  bool translates;
  HostileShape (*make)(int scale);
};

// 20 doubling rules, then "x" becomes "f()", a macro whose body pastes its
// parameter 3,000 times: a million calls that write nothing (9 KB).
HostileShape pasteYieldingNothing(int scale);
// A 1 MiB library file of "#include zz" lines (CR CR LF, one directive each
// once read as text) that ends by including itself: millions of lookups of
// a missing file.
HostileShape failedLookups(int scale);
// The same with "#define k v" lines: millions of rules.
HostileShape selfIncludedDefines(int scale);
// 23 doubling rules, then "x" becomes "f(a,b);": 56 MB of statements whose
// cost lay in memory taken and moved.
HostileShape doublingIntoStatements(int scale);
// 22 doubling rules, then "x" becomes "a==b;": four million statements,
// each an operator-assignment warning when diagnostics are on.
HostileShape doublingIntoComparisons(int scale);
// 64 rules "f(a,b)" and 16 KB of calls "f()" with the wrong argument count.
HostileShape callsOfTheWrongCount(int scale);
// Plus form, 64 KB of "a;" inside 255 parentheses.
HostileShape plusStatementsDeepInside(int scale);
// 64 KB of "f(a=b)=" links, far more than the nesting bound.
HostileShape chainOfGroups(int scale);
// 8 MB of statements, each nested 200 deep.
HostileShape statementsNestedDeep(int scale);
// 1,000 #define lines, then 8 MB of code that uses one of them.
HostileShape rulesThatSeldomAct(int scale);
// A million "(" and as many ")".
HostileShape millionParentheses(int scale);

const std::vector<BoundedWorkShape>& boundedWorkShapes();

// Shapes that were slow for their algorithm, not for their result; they
// translate, in time linear in their size.
// `links` chained "=" around `depth` "(" holding `bytes` of text.
std::string chainAroundText(int links, int depth, std::size_t bytes);
// A function-like macro with `parameters` parameters like "a+0", called once.
std::string macroWithManyParameters(int parameters);

}  // namespace quorvane::shapes
