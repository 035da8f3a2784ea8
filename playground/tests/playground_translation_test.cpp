// A translation asked for in the playground's wire format: the text is the
// pipeline's, byte for byte; the warning switches act as the command-line
// tool's do; a malformed request is refused with its reason.
#include "playground/wasm/playground_translation.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "playground/wasm/wire_format.h"
#include "translate/pipeline/pipeline.h"

namespace quorvane::playground {
namespace {

using Level = ShownDiagnostic::Level;

// The defaults make a request that decodes without a refusal, so a test sets just the fields it is
// about.
struct Ask {
  std::string mode = "exec";
  std::uint32_t flags = 2;  // diagnose
  std::string code;
  std::vector<std::string> globals;
  std::vector<std::pair<std::string, std::string>> library;
  std::vector<std::string> silenced;
};

// Writes the fields in the order decodeRequest reads them, since the bytes carry no field names.
// Globals are numbered from one, so the first is "<global 1>".
std::string requestFor(const Ask& ask) {
  WireWriter request;
  request.text(ask.mode).number(ask.flags).text(ask.code).text("<code>");
  request.number(static_cast<std::uint32_t>(ask.globals.size()));
  for (std::size_t at = 0; at < ask.globals.size(); ++at) {
    request.text(ask.globals[at]).text("<global " + std::to_string(at + 1) + ">");
  }
  request.number(static_cast<std::uint32_t>(ask.library.size()));
  for (const auto& [name, bytes] : ask.library) request.text(name).text(bytes);
  request.number(static_cast<std::uint32_t>(ask.silenced.size()));
  for (const std::string& name : ask.silenced) request.text(name);
  return request.take();
}

// Goes through the encoded bytes, so decoding is tested too. The request needs a variable of its
// own because translateInPlayground takes it by non-const reference and cuts its texts in place.
PlaygroundResult translated(const Ask& ask) {
  PlaygroundRequest request = decodeRequest(requestFor(ask));
  return translateInPlayground(request);
}

TEST(PlaygroundTranslation, GivesThePipelinesTextForTheHostsZeroTerminatedText) {
  const std::string code = "x = 1; y = x + 2;\r\nif(above(a,0), b=1; c=2, d=3)";
  const std::vector<std::string> globals = {"g = 1", "h = 2"};
  for (const char* mode : {"exec", "plus", "assign", "linear"}) {
    for (std::uint32_t transFirst : {0u, 1u}) {
      TranslationRequest direct;
      direct.code = code;
      direct.globalCode = globals;
      direct.mode = *modeNamed(mode);
      direct.transFirst = transFirst != 0;
      // The expected text comes from the pipeline run directly on code that has no zero byte; the
      // playground must reach the same text from the longer input below.
      const std::string expected = translateCode(direct).text;

      Ask ask;
      ask.mode = mode;
      ask.flags = transFirst;
      ask.globals = globals;
      // The length is given because a plain literal would end at its leading zero byte and append
      // nothing. The eight bytes are that zero and "; z = 3".
      ask.code = code + std::string("\0; z = 3", 8);
      ask.globals[0].append(std::string("\0junk", 5));
      const PlaygroundResult result = translated(ask);
      EXPECT_EQ(result.text, expected) << mode << " " << transFirst;
      EXPECT_EQ(result.options.transFirst, transFirst != 0);
    }
  }
}

TEST(PlaygroundTranslation, WarningSwitchesActAsOnTheCommandLine) {
  // An error in the code, and a warning in an included file, named as the
  // library names it.
  Ask base;
  // The code asks for UTIL.TXT while the library holds util.txt, so the warning must show the
  // stored spelling. Columns count from one: in "b = (1" the parenthesis is byte 5, and in "a ==
  // 1" the operator starts at byte 3.
  base.code = "#include UTIL.TXT\r\nb = (1";
  base.library = {{"util.txt", "a == 1"}, {"other.txt", ""}};
  const PlaygroundResult plain = translated(base);
  ASSERT_EQ(plain.diagnostics.size(), 2u);
  const ShownDiagnostic& error = plain.diagnostics[0];
  EXPECT_EQ(error.name, "unbalanced-parentheses");
  EXPECT_EQ(error.file, "<code>");
  EXPECT_EQ(error.line, 2);
  EXPECT_EQ(error.column, 5);
  const ShownDiagnostic& warning = plain.diagnostics[1];
  EXPECT_EQ(warning.name, "operator-assignment");
  EXPECT_EQ(warning.file, "util.txt");
  EXPECT_EQ(warning.column, 3);

  struct Case {
    std::vector<std::string> silenced;
    bool asErrors;
    std::vector<Level> levels;
  };
  // The last case silences both names and sets asErrors: the warning goes but the error stays, as
  // silencing acts on warnings alone.
  const Case cases[] = {
      {{}, false, {Level::Error, Level::Warning}},
      {{"operator-assignment"}, false, {Level::Error}},
      {{}, true, {Level::Error, Level::PromotedWarning}},
      {{"unbalanced-parentheses", "operator-assignment"}, true, {Level::Error}},
  };
  for (const Case& c : cases) {
    Ask ask = base;
    ask.silenced = c.silenced;
    ask.flags |= c.asErrors ? 4 : 0;
    const PlaygroundResult result = translated(ask);
    // Ends the test on a different count, so the loop below never indexes past the end of the
    // diagnostics.
    ASSERT_EQ(result.diagnostics.size(), c.levels.size());
    for (std::size_t at = 0; at < c.levels.size(); ++at) {
      EXPECT_EQ(result.diagnostics[at].level, c.levels[at]) << at;
    }
  }

  Ask undiagnosed;
  undiagnosed.flags = 0;
  undiagnosed.code = "a == 1";
  EXPECT_TRUE(translated(undiagnosed).diagnostics.empty());
}

TEST(PlaygroundTranslation, RefusesAMalformedRequestWithItsReason) {
  Ask badMode;
  badMode.mode = "Exec";
  Ask badWarning;
  badWarning.silenced = {"no-such-warning"};
  // The default request ends with the count of silenced warnings, four zero bytes. With one byte
  // less, three are left where a number needs four; with one more, a byte remains after the last
  // field.
  const std::string whole = requestFor(Ask());
  const struct {
    std::string bytes;
    std::string reason;
  } cases[] = {
      {requestFor(badMode), "unknown mode 'Exec'; the modes are linear, assign, exec, plus"},
      {requestFor(badWarning), "unknown warning 'no-such-warning'; the names are unbalanced-"},
      {whole.substr(0, whole.size() - 1), "the request is cut short"},
      {whole + "x", "the request has bytes past its end"},
  };
  for (const auto& c : cases) {
    try {
      decodeRequest(c.bytes);
      ADD_FAILURE() << c.reason;
    } catch (const BadRequest& refused) {
      // Compares the beginning, because the message for an unknown warning goes on to list the
      // other names.
      EXPECT_TRUE(std::string(refused.what()).starts_with(c.reason)) << refused.what();
    }
  }
}

}  // namespace
}  // namespace quorvane::playground
