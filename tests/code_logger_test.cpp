// The code logger with real files: names, numbering, bytes, and what happens
// when the log directory is missing or cannot be made.
#include "host/plugin/code_logger.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/plugin/compile_entry.h"
#include "host/plugin/plugin_state.h"
#include "testing/host_driver/host_fixture.h"
#include "testing/platform_standin/platform_standin.h"

namespace quorvane {
namespace {

using testing::exists;
using testing::fileBytes;
namespace standin = platform::standin;

// The logger works on the one pluginState() of the process, so the fixture points it at a
// temporary folder, clears the component numbers and switches logging on before a test, and
// switches it off afterwards. Translation starts off; tests that need it switch it on themselves.
class CodeLoggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Some tests compare the whole list of shown messages or created directories, so entries left
    // by an earlier test would make them fail.
    standin::reset();
    pluginState().logNumbering.clearComponents();
    pluginState().logDirectory.set(logs.win32());
    pluginState().loggingEnabled = 1;
    pluginState().translationEnabled = 0;
  }
  void TearDown() override {
    pluginState().loggingEnabled = 0;
    pluginState().logNumbering.clearComponents();
    standin::reset();
  }

  // A context no earlier piece used, so that every test starts at part 1.
  static std::uint32_t freshContext() {
    // The counter is static and runs on through all tests of the process. Starting at 0x1000 keeps
    // it clear of the fixed contexts used below, 0x501 to 0x50c and 0x900 to 0x959.
    static std::uint32_t next = 0x1000;
    return next++;
  }

  // path() and win32() name the same folder: the first serves the test's own file access, the
  // second is what SetUp hands to the logger.
  std::string logFile(const std::string& name) const { return logs.path() + "/" + name; }

  testing::TempDir logs;
};

TEST_F(CodeLoggerTest, NumbersComponentsAndPartsAndOverwrites) {
  const std::uint32_t a = freshContext();
  const std::uint32_t b = freshContext();
  const std::pair<std::uint32_t, const char*> pieces[] = {
      {a, "a1"}, {a, "a2"}, {a, "a3"}, {b, "b1"}, {b, "b2"}, {a, "a4"},
  };
  // The part number starts again when the context differs from that of the piece before. The
  // pieces of a take parts 1, 2 and 3, those of b take parts 1 and 2 of component 2, and the
  // return to a gives part 1 again, not part 4. The component number of a stays 1 throughout.
  for (const auto& [context, code] : pieces) logCodePiece(pluginState(), context, code);

  EXPECT_EQ(fileBytes(logFile("comp01part1.log")), "a4") << "the sixth piece overwrote the first";
  EXPECT_EQ(fileBytes(logFile("comp01part2.log")), "a2");
  EXPECT_EQ(fileBytes(logFile("comp01part3.log")), "a3");
  EXPECT_EQ(fileBytes(logFile("comp02part1.log")), "b1");
  EXPECT_EQ(fileBytes(logFile("comp02part2.log")), "b2");
  EXPECT_FALSE(exists(logFile("comp01part4.log")));
}

TEST_F(CodeLoggerTest, PartsRunOneToFourAndRoundAgain) {
  const std::uint32_t context = freshContext();
  // Five pieces of one context are one more than there are parts, so "p5" replaces "p1" while "p4"
  // stays.
  for (const char* code : {"p1", "p2", "p3", "p4", "p5"})
    logCodePiece(pluginState(), context, code);
  EXPECT_EQ(fileBytes(logFile("comp01part1.log")), "p5");
  EXPECT_EQ(fileBytes(logFile("comp01part4.log")), "p4");
  EXPECT_FALSE(exists(logFile("comp01part5.log")));
}

TEST_F(CodeLoggerTest, ComponentNumbersCountInOrderOfFirstAppearance) {
  for (std::uint32_t context = 1; context <= 12; ++context)
    pluginState().logNumbering.componentNumber(context + 0x500);
  // Asking again for a known context gives its old number and uses up no new one: 0x503 was the
  // third of the twelve, and the next new context below is number 13.
  EXPECT_EQ(pluginState().logNumbering.componentNumber(0x503), 3);
  const std::uint32_t context = freshContext();
  logCodePiece(pluginState(), context, "twelve");
  EXPECT_EQ(fileBytes(logFile("comp13part1.log")), "twelve");
  // These take the numbers 14 to 103, so the next new context is 104, whose third digit must not
  // be cut off.
  for (std::uint32_t more = 0; more < 90; ++more)
    pluginState().logNumbering.componentNumber(0x900 + more);
  logCodePiece(pluginState(), freshContext(), "wide");
  EXPECT_EQ(fileBytes(logFile("comp104part1.log")), "wide") << "at least two digits";
  pluginState().logNumbering.clearComponents();
  // After clearing, numbers are given out from 1 again, so the context that was third is now the
  // first.
  EXPECT_EQ(pluginState().logNumbering.componentNumber(0x503), 1);
}

TEST_F(CodeLoggerTest, WritesEachLineFeedAsCarriageReturnLineFeed) {
  logCodePiece(pluginState(), freshContext(), "a\r\nb\nc\n\n");
  // A carriage return already in the code is kept and the line feed after it still gets its own,
  // so "\r\n" ends up as "\r\r\n".
  EXPECT_EQ(fileBytes(logFile("comp01part1.log")), "a\r\r\nb\r\nc\r\n\r\n");
}

TEST_F(CodeLoggerTest, CompileEntryLogsEveryPieceUntranslated) {
  const std::uint32_t context = freshContext();
  EXPECT_EQ(translateForCompile(context, nullptr), nullptr);
  translateForCompile(context, "x=1");  // translation off
  pluginState().translationEnabled = 1;
  const char* notrans = "//$notrans\nx=2";
  // The same pointer comes back, not merely equal text: a piece that opts out is handed back as
  // the caller's own buffer, yet it is logged and takes part 2.
  EXPECT_EQ(translateForCompile(context, notrans), notrans);
  const char* code = "y=3";
  const char* translated = translateForCompile(context, code);
  // The release is given the caller's pointer along with the result, as the result may be that
  // very pointer.
  releaseCompileBuffer(translated, code);

  EXPECT_EQ(fileBytes(logFile("comp01part1.log")), "x=1") << "null was neither logged nor counted";
  EXPECT_EQ(fileBytes(logFile("comp01part2.log")), "//$notrans\r\nx=2");
  EXPECT_EQ(fileBytes(logFile("comp01part3.log")), "y=3");

  pluginState().loggingEnabled = 0;
  const char* unlogged = "unlogged";
  // This piece has another context on purpose. Had it been counted, "z=4" would follow a change of
  // context and go to part 1; instead it goes to part 4, right after "y=3".
  releaseCompileBuffer(translateForCompile(freshContext(), unlogged), unlogged);
  pluginState().loggingEnabled = 1;
  const char* last = "z=4";
  releaseCompileBuffer(translateForCompile(context, last), last);
  EXPECT_EQ(fileBytes(logFile("comp01part4.log")), "z=4") << "pieces not logged are not counted";
}

TEST_F(CodeLoggerTest, MissingDirectoryIsCreatedAndThatPieceLost) {
  pluginState().logDirectory.set(logs.win32("sub"));
  const std::uint32_t context = freshContext();
  // The piece that finds no folder only creates it and is not written, but it still uses up part
  // 1, which is why "kept" lands in part 2. Logging stays on and no message is shown.
  logCodePiece(pluginState(), context, "lost");
  EXPECT_TRUE(exists(logs.path() + "/sub"));
  EXPECT_FALSE(exists(logs.path() + "/sub/comp01part1.log"));
  EXPECT_EQ(standin::createdDirectories(), std::vector<std::string>{logs.win32("sub")});
  EXPECT_EQ(pluginState().loggingEnabled, 1);

  logCodePiece(pluginState(), context, "kept");
  EXPECT_EQ(fileBytes(logs.path() + "/sub/comp01part2.log"), "kept");
  EXPECT_TRUE(standin::shownMessages().empty());
}

TEST_F(CodeLoggerTest, DirectoryThatCannotBeCreatedSwitchesLoggingOff) {
  // The parent folder "no" does not exist either, so "no\parent" cannot be made.
  pluginState().logDirectory.set(logs.win32("no\\parent"));
  const std::uint32_t context = freshContext();
  translateForCompile(context, "first");
  translateForCompile(context, "second");

  // Two pieces but one message: the first failure sets loggingEnabled to 0, so the second piece
  // does not reach the logger's directory check.
  ASSERT_EQ(standin::shownMessages().size(), 1u);
  EXPECT_EQ(standin::shownMessages()[0].text,
            "Could not create log directory, deactivating Code Logger.");
  EXPECT_EQ(standin::shownMessages()[0].caption, "Code Logger Error");
  EXPECT_EQ(pluginState().loggingEnabled, 0);
  EXPECT_TRUE(standin::createdDirectories().empty());
}

TEST_F(CodeLoggerTest, PathLongerThanTheBufferIsNeverWritten) {
  // "\comp01part1.log" is 16 bytes: a 183-byte folder makes a 199-byte path,
  // the longest there is room for.
  const std::string base = logs.path() + "/";
  // The length must be at least that of base, or the unsigned subtraction wraps round to a huge
  // count. The temporary folder's path therefore has to stay well below 183 bytes.
  const auto folderOfLength = [&](std::size_t length) {
    return base + std::string(length - base.size(), 'd');
  };
  const std::string fits = folderOfLength(183);
  const std::string tooLong = folderOfLength(184);
  ASSERT_TRUE(std::filesystem::create_directory(fits));
  ASSERT_TRUE(std::filesystem::create_directory(tooLong));

  pluginState().logDirectory.set(fits);
  logCodePiece(pluginState(), freshContext(), "fits");
  EXPECT_EQ(fileBytes(fits + "/comp01part1.log"), "fits");

  pluginState().logDirectory.set(tooLong);
  // This is component 2, whose file name is as long as that of component 1, so the path would come
  // to 184 + 16 = 200 bytes, one more than fits. The piece is dropped without a message and
  // logging stays on.
  logCodePiece(pluginState(), freshContext(), "too long");
  EXPECT_TRUE(std::filesystem::is_empty(tooLong));
  // The iterator does not go into subfolders, so the two entries are the folders made above. A
  // path cut short could have left a third entry here.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(logs.path()), {}), 2)
      << "nor under a shortened name";
  EXPECT_TRUE(standin::shownMessages().empty());
  EXPECT_EQ(pluginState().loggingEnabled, 1);
}

// Each logged piece's diagnostics go into a file beside its log file, in the
// form compilers use, naming the log file, which holds the code as the host
// handed it; the log file itself keeps exactly the code.
TEST_F(CodeLoggerTest, EachLoggedPieceHasItsDiagnosticsBesideIt) {
  pluginState().globalCode.setEntry(1, "");
  pluginState().translationEnabled = 1;
  const std::uint32_t context = freshContext();
  testing::compiledText(context, "x = 1;\r\ny == 2;");
  // The place 2:3 in the diagnostics counts lines and columns from 1: in "y == 2;" the "y" is
  // column 1, the blank column 2 and "==" starts at column 3.
  EXPECT_EQ(fileBytes(logFile("comp01part1.log")), "x = 1;\r\r\ny == 2;");
  EXPECT_EQ(fileBytes(logFile("comp01part1.diagnostics.txt")),
            "comp01part1.log:2:3: warning: \"==\" is no operator here: the translator reads \"=\" "
            "as an assignment, so \"a == b\" assigns [-Woperator-assignment]\r\n"
            "comp01part1.log:2:3: note: compare with the host's functions, such as equal(a,b) or "
            "above(a,b)\r\n");

  // A clean piece, and one left untranslated, leave an empty file: none
  // speaks of an older piece.
  testing::compiledText(context, "y = 2;");
  EXPECT_EQ(fileBytes(logFile("comp01part2.diagnostics.txt")), "");
  // Parts 3 and 4 are filled only to bring the numbering round, so that "w == 4" falls on part 1,
  // whose diagnostics file still holds the warning about "y == 2;". With translation off there is
  // nothing to report, and the file must be emptied rather than left as it was.
  for (int part = 3; part <= 4; ++part) testing::compiledText(context, "z == 3");
  pluginState().translationEnabled = 0;
  testing::compiledText(context, "w == 4");
  EXPECT_EQ(fileBytes(logFile("comp01part1.log")), "w == 4");
  EXPECT_EQ(fileBytes(logFile("comp01part1.diagnostics.txt")), "");
  pluginState().resetForTesting();
}

}  // namespace
}  // namespace quorvane
