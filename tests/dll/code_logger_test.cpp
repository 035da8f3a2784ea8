// The real DLL's code logger: pieces compiled through the host's patched
// compile entry land in numbered files of the log directory, a missing
// directory is created, and one that cannot be created brings the message
// box and switches logging off.
#include <filesystem>

#include "host_compiles.h"
#include "plugin_fixture.h"
#include "winload/observed/records.h"
#include "winload/win32/ui.h"

namespace quorvane::dll_testing {
namespace {

using testing::exists;
using testing::fileBytes;
using testing::writeBytes;

class CodeLogger : public PluginTest {
 protected:
  // An active instance with logging on whose log directory the ini file names.
  void startLogging(const std::string& directory) {
    writeBytes(iniPath(), directory);
    effect = create();
    setSwitches(effect, {.logging = 1});
  }
  bool loggingOn() { return recordOf(saveSettings(effect)).logging != 0; }
  void compile(std::uint32_t context, const char* code) { compileThroughHost(context, code); }

  Effect effect = 0;
};

TEST_F(CodeLogger, NumbersComponentsAndPartsAndWritesLineEndsAsCrLf) {
  std::filesystem::create_directory(hostPath("C:\\logs"));
  startLogging("C:\\logs");
  const std::pair<std::uint32_t, const char*> pieces[] = {
      {0xA, "a1"}, {0xA, "a2\nx"}, {0xA, "a3\r\ny"}, {0xB, "b1"}, {0xB, "b2"}, {0xA, "a4"},
  };
  for (const auto& [context, code] : pieces) compile(context, code);

  EXPECT_EQ(fileBytes(hostPath("C:\\logs\\comp01part1.log")), "a4")
      << "the sixth piece overwrote the first";
  EXPECT_EQ(fileBytes(hostPath("C:\\logs\\comp01part2.log")), "a2\r\nx");
  EXPECT_EQ(fileBytes(hostPath("C:\\logs\\comp01part3.log")), "a3\r\r\ny");
  EXPECT_EQ(fileBytes(hostPath("C:\\logs\\comp02part1.log")), "b1");
  EXPECT_EQ(fileBytes(hostPath("C:\\logs\\comp02part2.log")), "b2");
  EXPECT_EQ(seenCompiles().size(), 6u) << "every piece still reached the host";
}

TEST_F(CodeLogger, NumberingStartsAgainAfterTheLastInstance) {
  std::filesystem::create_directory(hostPath("C:\\logs"));
  startLogging("C:\\logs");
  compile(0xA, "a");
  compile(0xB, "b");
  destroy(effect);
  startLogging("C:\\logs");
  compile(0xC, "c");
  EXPECT_EQ(fileBytes(hostPath("C:\\logs\\comp01part1.log")), "c");
}

TEST_F(CodeLogger, MissingDirectoryIsCreatedAndThatPieceLost) {
  startLogging("C:\\newlogs");
  compile(0xC, "lost");
  EXPECT_TRUE(std::filesystem::is_directory(hostPath("C:\\newlogs")));
  EXPECT_FALSE(exists(hostPath("C:\\newlogs\\comp01part1.log")));
  compile(0xC, "kept");
  EXPECT_EQ(fileBytes(hostPath("C:\\newlogs\\comp01part2.log")), "kept");
  EXPECT_TRUE(winload::shownMessageBoxes().empty());
  EXPECT_TRUE(loggingOn());
}

TEST_F(CodeLogger, DirectoryThatCannotBeCreatedSwitchesLoggingOff) {
  startLogging("C:\\no\\parent");
  // The box is modal: while it is open, the host's page runs, and a click
  // there switches translation on for the compile the box interrupted.
  const std::uint32_t page = createConfigPage(effect, winload::ui::createHostWindow());
  std::string boxText;
  winload::ui::setMessageBoxHandler([&](std::uint32_t box) {
    boxText = winload::ui::inspect(winload::ui::control(box, 0xFFFF)).text;
    winload::ui::click(winload::ui::control(page, 1000));
    return 1;  // IDOK
  });
  compile(0xD, "first");
  compile(0xD, "second");
  EXPECT_EQ(boxText, "Could not create log directory, deactivating Code Logger.");
  EXPECT_EQ(seenCompiles().front().text, "first;\r\n") << "translated: switched on meanwhile";
  winload::ui::destroy(page);

  ASSERT_EQ(winload::shownMessageBoxes().size(), 1u);
  const winload::MessageBoxRecord box = winload::shownMessageBoxes()[0];
  EXPECT_EQ(box.text, "Could not create log directory, deactivating Code Logger.");
  EXPECT_EQ(box.caption, "Code Logger Error");
  EXPECT_EQ(box.type, 0u) << "the plain OK button";
  EXPECT_EQ(box.owner, 0u) << "no owner window";
  EXPECT_FALSE(loggingOn());
  EXPECT_FALSE(exists(hostPath("C:\\no")));
  EXPECT_EQ(seenCompiles().size(), 2u) << "the compile went on";
}

TEST_F(CodeLogger, PathLongerThanTheBufferIsNeverWritten) {
  // "C:\" and "\comp01part1.log" take 19 bytes: a 180-byte folder name makes
  // a 199-byte path, the longest there is room for.
  const std::string fits = "C:\\" + std::string(180, 'd');
  const std::string tooLong = "C:\\" + std::string(181, 'd');
  std::filesystem::create_directory(hostPath(fits));
  std::filesystem::create_directory(hostPath(tooLong));
  startLogging(fits);
  compile(0xE, "fits");
  EXPECT_EQ(fileBytes(hostPath(fits + "\\comp01part1.log")), "fits");

  destroy(effect);
  startLogging(tooLong);
  compile(0xE, "too long");
  EXPECT_TRUE(std::filesystem::is_empty(hostPath(tooLong)));
  EXPECT_TRUE(winload::shownMessageBoxes().empty());
  EXPECT_TRUE(loggingOn());
}

// A log directory typed into the page, longer than a string keeps in
// itself: the logger writes there, and the ini file keeps it.
TEST_F(CodeLogger, ALongDirectoryTypedIntoThePageIsWhereThePiecesGo) {
  const std::string directory = "C:\\Logs of the evening session";
  ASSERT_GT(directory.size(), 15u);
  std::filesystem::create_directory(hostPath(directory));
  startLogging("C:\\logs");
  const std::uint32_t page = createConfigPage(effect, winload::ui::createHostWindow());
  ASSERT_TRUE(winload::ui::typeText(winload::ui::control(page, 1008), directory));
  compile(0xF, "typed");
  EXPECT_EQ(fileBytes(hostPath(directory + "\\comp01part1.log")), "typed");
  winload::ui::destroy(page);
  destroy(effect);
  EXPECT_EQ(fileBytes(iniPath()), directory);
}

}  // namespace
}  // namespace quorvane::dll_testing
