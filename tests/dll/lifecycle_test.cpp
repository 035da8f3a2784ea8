// The real DLL's lifecycle as the host drives it: exports, factory, slots
// called through the instance's table with the host's conventions, the
// active role, the ini file beside the DLL and the compile hook's install and
// removal.
#include <cstring>
#include <filesystem>

#include "host_compiles.h"
#include "plugin_fixture.h"
#include "winload/loader/machine_call.h"
#include "winload/msvcrt/crt_heap.h"
#include "winload/observed/records.h"
#include "winload/win32/load_library.h"
#include "winload/win32/ui.h"

namespace quorvane::dll_testing {
namespace {

using testing::exists;
using testing::fileBytes;
using testing::writeBytes;

class Lifecycle : public PluginTest {
 protected:
  // The active instance's page has the log-directory box; a passive one's
  // does not.
  bool isActive(Effect effect) {
    const std::uint32_t page = createConfigPage(effect, host);
    const bool active = winload::ui::control(page, 1008) != 0;
    winload::ui::destroy(page);
    return active;
  }
  bool hookInstalled() { return compileEntryBytes()[0] == 0xB8; }

  std::uint32_t host = winload::ui::createHostWindow();
};

TEST_F(Lifecycle, ExportsAndFactoryAnswerAsTheHostExpects) {
  EXPECT_EQ(retrFuncResult, 1u);
  EXPECT_EQ(listedName, "Misc: Nimbrell Automation");

  char buffer[40];
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(winload::callCdecl("the factory", factory, {winload::addressOf(buffer)}), 0u);
  EXPECT_EQ(std::memcmp(buffer, "Misc / Nimbrell Automation", 27), 0);
  EXPECT_EQ(buffer[27], '#') << "27 bytes and no more";
  EXPECT_FALSE(hookInstalled()) << "nothing was created";

  const Effect effect = create();
  ASSERT_NE(effect, 0u);
  EXPECT_EQ(description(effect), "Misc / Nimbrell Automation");
  EXPECT_EQ(runEffect(effect), 0);
}

TEST_F(Lifecycle, FirstInstanceIsActiveReadsTheIniAndInstallsTheHook) {
  writeBytes(iniPath(), "D:\\logs\r\n");
  const Effect first = create();
  EXPECT_TRUE(hookInstalled());
  EXPECT_TRUE(isActive(first));
  const std::uint32_t page = createConfigPage(first, host);
  EXPECT_EQ(winload::ui::inspect(winload::ui::control(page, 1008)).text, "D:\\logs");

  const Effect second = create();
  EXPECT_FALSE(isActive(second));
  destroy(second);
  EXPECT_EQ(fileBytes(iniPath()), "D:\\logs\r\n")
      << "a passive instance does not write the ini file";
  destroy(first);
  EXPECT_EQ(fileBytes(iniPath()), "D:\\logs") << "the active one writes it, without a line end";
  EXPECT_FALSE(hookInstalled());
}

TEST_F(Lifecycle, ActiveRolePassesOnThroughRunEffect) {
  const Effect first = create();
  const Effect second = create();
  const Effect third = create();
  setSwitches(second, {.translation = 1});
  destroy(first);
  EXPECT_TRUE(hookInstalled()) << "instances remain";
  EXPECT_FALSE(isActive(second));

  EXPECT_EQ(runEffect(second), 0);
  EXPECT_TRUE(isActive(second));
  runEffect(third);
  EXPECT_FALSE(isActive(third));
  EXPECT_EQ(recordOf(saveSettings(second)).translation, 1)
      << "taking the role over sets nothing up";

  destroy(third);
  destroy(second);
  EXPECT_FALSE(hookInstalled());
}

TEST_F(Lifecycle, FirstInstanceAfterAllWereDestroyedSetsTheDefaultsAgain) {
  const Effect first = create();
  setSwitches(first, {.translation = 5, .logging = 1, .firstLevel = 1, .commentCodes = 0});
  destroy(first);
  const Effect again = create();
  const Record defaults = recordOf(saveSettings(again));
  EXPECT_EQ(defaults.translation, 0);
  EXPECT_EQ(defaults.logging, 0);
  EXPECT_EQ(defaults.firstLevel, 0);
  EXPECT_EQ(defaults.commentCodes, 1);
}

TEST_F(Lifecycle, IniFileYieldsItsFirstWord) {
  const std::pair<std::string, std::string> cases[] = {
      {" \t\r\nC:\\my logs\r\nrest", "C:\\my"},
      {std::string(3000, 'w'), std::string(2047, 'w')},
      {"", "C:\\avslog"},
  };
  for (const auto& [bytes, expected] : cases) {
    writeBytes(iniPath(), bytes);
    const Effect effect = create();
    destroy(effect);
    EXPECT_EQ(fileBytes(iniPath()), expected) << bytes.substr(0, 20);
  }
  std::filesystem::remove(iniPath());
  destroy(create());
  EXPECT_EQ(fileBytes(iniPath()), "C:\\avslog") << "no ini file";
}

// GetModuleFileNameA cuts a name longer than its buffer and says so; the
// plug-in must still find its own folder. The ini file there lies beyond
// MAX_PATH, which the ANSI file functions refuse without the long-path
// opt-in: it is neither read nor written, and the default stands.
TEST_F(Lifecycle, IniFileBesideADllWhosePathIsLongerThanMaxPath) {
  unload();
  const std::string folder =
      "C:\\Host\\" + std::string(120, 'a') + "\\" + std::string(120, 'b') + "\\Plugins";
  std::filesystem::create_directories(hostPath(folder));
  dllWindowsPath = folder + "\\quorvane.ape";
  std::filesystem::copy_file(pluginDll(), hostPath(dllWindowsPath));
  ASSERT_GT(dllWindowsPath.size(), 260u);
  load();
  writeBytes(hostPath(folder + "\\quorvane.ini"), "E:\\far");
  const Effect effect = create();
  const std::uint32_t page = createConfigPage(effect, host);
  EXPECT_EQ(winload::ui::inspect(winload::ui::control(page, 1008)).text, "C:\\avslog");
  winload::ui::destroy(page);
  destroy(effect);
  EXPECT_EQ(fileBytes(hostPath(folder + "\\quorvane.ini")), "E:\\far");
}

TEST_F(Lifecycle, IniFileThatCannotBeWrittenIsLeftAlone) {
  std::filesystem::create_directory(iniPath());  // a folder where the file would go
  destroy(create());
  EXPECT_TRUE(std::filesystem::is_directory(iniPath()));
  EXPECT_TRUE(winload::shownMessageBoxes().empty());
}

TEST_F(Lifecycle, SlotZeroFreesTheInstanceOnlyWhenAsked) {
  const Effect kept = create();
  const std::uint32_t keptBlock = winload::crt_heap::blockId(winload::pointerAt<void>(kept));
  ASSERT_NE(keptBlock, 0u) << "an instance is a block of the DLL's heap";
  alive.clear();
  winload::callThiscall("slot 0 (destructor)", slot(kept, 0), kept, {0});
  EXPECT_FALSE(hookInstalled()) << "destroyed: it was the last instance";
  EXPECT_FALSE(winload::crt_heap::isFreed(keptBlock)) << "memory kept";
  winload::crt_heap::release(winload::pointerAt<void>(kept));

  const Effect freed = create();
  const std::uint32_t freedBlock = winload::crt_heap::blockId(winload::pointerAt<void>(freed));
  destroy(freed);
  EXPECT_TRUE(winload::crt_heap::isFreed(freedBlock));
}

TEST_F(Lifecycle, FactoryWithoutMemoryReturnsNullAndCountsNothing) {
  winload::crt_heap::failAllocations(true);
  const Effect none = create();
  winload::crt_heap::failAllocations(false);
  EXPECT_EQ(none, 0u);
  EXPECT_FALSE(hookInstalled());
  const Effect first = create();
  EXPECT_TRUE(isActive(first)) << "the role was still free";
}

// The host unloads the DLL while an instance is alive: the DLL gives the
// compile entry back, so the host's next compile does not run into the
// unmapped trampoline. The instance the host never destroyed is all it
// leaves.
TEST_F(Lifecycle, UnloadedWithAnInstanceAliveItGivesTheCompileEntryBack) {
  const Effect kept = create();
  setSwitches(kept, {.translation = 1});
  ASSERT_TRUE(hookInstalled());
  const std::uint32_t keptBlock = winload::crt_heap::blockId(winload::pointerAt<void>(kept));
  alive.clear();
  unload();
  EXPECT_EQ(compileEntryBytes(), hostEntryBytes);
  compileThroughHost(4, "x=1");
  ASSERT_EQ(seenCompiles().size(), 1u);
  EXPECT_EQ(seenCompiles()[0].text, "x=1") << "the host compiles its own text";
  ASSERT_EQ(winload::unloadReports().size(), 1u);
  EXPECT_EQ(winload::describe(winload::unloadReports()[0].held),
            "1 heap block (" +
                std::to_string(winload::crt_heap::sizeOf(winload::pointerAt<void>(kept))) +
                " bytes)")
      << "the instance's own memory, which only its destruction frees";
  EXPECT_FALSE(winload::crt_heap::isFreed(keptBlock));
  winload::crt_heap::release(winload::pointerAt<void>(kept));
  winload::clearUnloadReports();
}

// A settings page the host still shows when it unloads the DLL is left to
// the system: the host's later destruction of the page calls nothing of the
// unloaded DLL (the loader would record a call into no module as a fault).
TEST_F(Lifecycle, APageOpenAtUnloadNoLongerCallsTheDll) {
  const Effect effect = create();
  const std::uint32_t page = createConfigPage(effect, host);
  destroy(effect);
  unload();
  EXPECT_EQ(winload::ui::inspect(page).dialogProcedure, 0u);
  winload::ui::click(winload::ui::control(page, 1000));
  winload::ui::destroy(page);
}

// Two copies of the DLL, from two folders, loaded at once: each has its own
// state. The first patches the compile entry; the second finds the first's
// patch there and leaves it alone, and the first gives the entry back.
TEST_F(Lifecycle, TwoCopiesLoadedAtOnceKeepOutOfEachOthersWay) {
  std::filesystem::create_directories(hostPath("C:\\Host\\Other"));
  std::filesystem::copy_file(pluginDll(), hostPath("C:\\Host\\Other\\quorvane.ape"));
  const Effect first = create();
  setSwitches(first, {.translation = 1, .firstLevel = 1});
  const std::uint32_t firstModule = module;
  const std::uint32_t firstFactory = factory;
  dllWindowsPath = "C:\\Host\\Other\\quorvane.ape";
  load();
  ASSERT_NE(module, firstModule);
  const Effect second = create();
  const std::vector<std::uint8_t> patched = compileEntryBytes();
  compileThroughHost(1, "a=1");
  EXPECT_EQ(seenCompiles().back().text, "assign(a,1);\r\n") << "through the first copy";
  EXPECT_EQ(recordOf(saveSettings(second)).translation, 0) << "each copy its own switches";

  destroy(second);
  EXPECT_EQ(compileEntryBytes(), patched) << "the second copy removes no patch of the first's";
  destroy(first);
  EXPECT_EQ(compileEntryBytes(), hostEntryBytes);
  EXPECT_TRUE(winload::freeLibrary(module));
  module = firstModule;
  factory = firstFactory;
}

// Loading and unloading the DLL again and again leaves nothing behind each
// time: no TLS index, handle, critical section or heap block accumulates, so
// the 2,000th load works as the first.
TEST_F(Lifecycle, TwoThousandLoadsAndUnloadsAccumulateNothing) {
  unload();
  const winload::Holdings before = winload::currentHoldings();
  for (int cycle = 0; cycle < 2000; ++cycle) {
    const std::uint32_t loaded = winload::loadLibrary(dllWindowsPath);
    ASSERT_NE(loaded, 0u) << cycle;
    ASSERT_TRUE(winload::freeLibrary(loaded)) << cycle;
  }
  EXPECT_EQ(winload::describe(winload::gainedSince(before, winload::currentHoldings())), "nothing");
  for (int cycle = 0; cycle < 3; ++cycle) {
    load();
    destroy(create());
    unload();
  }
  EXPECT_EQ(winload::describe(winload::gainedSince(before, winload::currentHoldings())), "nothing")
      << "with an instance, its memory reserve included";
  load();
}

}  // namespace
}  // namespace quorvane::dll_testing
