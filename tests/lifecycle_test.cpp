// The plug-in's lifecycle as the host drives it: exports, factory, slots,
// the active role, the ini file and the compile hook's install and removal.
#include <cstdio>
#include <cstring>
#include <new>

#include <gtest/gtest.h>

#include "host/plugin/code_logger.h"
#include "host/plugin/plugin_state.h"
#include "host/plugin/translator_component.h"
#include "testing/hook_recorder/compile_hook_recorder.h"
#include "testing/host_driver/host_fixture.h"
#include "testing/platform_standin/platform_standin.h"

namespace quorvane {
namespace {

using testing::exists;
using testing::fileBytes;
using testing::writeBytes;
namespace slot = testing::slot;
namespace hook = compile_hook_recorder;

class LifecycleTest : public testing::HostFixture {
 protected:
  static bool isActive(HostEffectBase* effect) {
    return static_cast<TranslatorComponent*>(effect)->isActive();
  }
  static GlobalCodeMap::Key key(HostEffectBase* effect) { return GlobalCodeMap::keyOf(effect); }
};

TEST_F(LifecycleTest, ExportsHandTheHostNameFactoryAndRecord) {
  EXPECT_EQ(retrFuncResult, 1);
  EXPECT_STREQ(listedName, "Misc: Nimbrell Automation");
  EXPECT_EQ(pluginState().moduleHandle, reinterpret_cast<ModuleHandle>(0x10000000));
  EXPECT_EQ(pluginState().hostExtInfo, reinterpret_cast<HostExtInfo*>(hostRecord));
  EXPECT_EQ(compileEntryOf(pluginState().hostExtInfo), 0x00401234u) << "the eighth 32-bit field";
  ASSERT_NE(factory, nullptr);

  char buffer[40];
  // The fill makes a write past the name visible. The name has 26 characters, so its zero lands in
  // buffer[26] and buffer[27] must still hold the fill.
  std::memset(buffer, '#', sizeof buffer);
  // Given a buffer, the factory only writes the name and returns null; the instance count and the
  // hook stay as they were.
  EXPECT_EQ(factory(buffer), nullptr);
  EXPECT_EQ(std::memcmp(buffer, "Misc / Nimbrell Automation", 27), 0);
  EXPECT_EQ(buffer[26], '\0');
  EXPECT_EQ(buffer[27], '#') << "27 bytes and no more";
  EXPECT_EQ(pluginState().instanceCount, 0);
  EXPECT_EQ(hook::calls().installs, 0);
}

TEST_F(LifecycleTest, FirstInstanceTakesTheActiveRoleAndSetsUp) {
  // Values that differ from the defaults, so that the checks after create() can only pass if the
  // first instance resets all four switches.
  pluginState().translationEnabled = 5;
  pluginState().loggingEnabled = 1;
  pluginState().translateFirstLevel = 1;
  pluginState().readCommentCodes = 0;
  writeBytes(iniPath(), "D:\\logs\r\n");

  HostEffectBase* first = create();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(isActive(first));
  EXPECT_FALSE(pluginState().activeRoleFree);
  EXPECT_EQ(pluginState().instanceCount, 1);
  EXPECT_EQ(pluginState().libraryDirectory.get(), library.win32());
  EXPECT_EQ(pluginState().translationEnabled, 0);
  EXPECT_EQ(pluginState().loggingEnabled, 0);
  EXPECT_EQ(pluginState().translateFirstLevel, 0);
  EXPECT_EQ(pluginState().readCommentCodes, 1);
  EXPECT_EQ(pluginState().logDirectory.get(), "D:\\logs");
  EXPECT_EQ(hook::calls().installs, 1);
  EXPECT_TRUE(hook::installed());
  EXPECT_STREQ(slot::getDescription(first), "Misc / Nimbrell Automation");
  EXPECT_EQ(slot::runEffect(first), 0);

  pluginState().translationEnabled = 1;
  HostEffectBase* second = create();
  EXPECT_FALSE(isActive(second));
  EXPECT_EQ(pluginState().instanceCount, 2);
  EXPECT_EQ(pluginState().translationEnabled, 1) << "a passive instance sets nothing up";
  EXPECT_EQ(hook::calls().installs, 1);
}

TEST_F(LifecycleTest, ActiveRolePassesOnThroughRunEffect) {
  HostEffectBase* first = create();
  HostEffectBase* second = create();
  HostEffectBase* third = create();
  pluginState().logDirectory.set("E:\\code logs");
  pluginState().translationEnabled = 1;

  // The active instance writes the ini file and frees the role, but does not choose a successor.
  // The hook stays because two instances remain.
  destroy(first);
  EXPECT_EQ(fileBytes(iniPath()), "E:\\code logs") << "written whole, without a line end";
  EXPECT_TRUE(pluginState().activeRoleFree);
  EXPECT_EQ(pluginState().instanceCount, 2);
  EXPECT_EQ(hook::calls().removes, 0);
  EXPECT_FALSE(isActive(second));

  // The first passive instance to run claims the free role; the third one then finds it taken.
  EXPECT_EQ(slot::runEffect(second), 0);
  EXPECT_TRUE(isActive(second));
  EXPECT_FALSE(pluginState().activeRoleFree);
  slot::runEffect(third);
  EXPECT_FALSE(isActive(third));
  EXPECT_EQ(pluginState().translationEnabled, 1) << "taking the role over sets nothing up";
  EXPECT_EQ(hook::calls().installs, 1);

  // The file left by the first destruction is deleted, so that one written by the passive instance
  // would be noticed.
  std::remove(iniPath().c_str());
  destroy(third);
  EXPECT_FALSE(exists(iniPath())) << "a passive instance does not write the ini file";
  // This instance is both active and last, so the ini file is written and the hook removed in one
  // destruction.
  destroy(second);
  EXPECT_EQ(fileBytes(iniPath()), "E:\\code logs");
  EXPECT_EQ(hook::calls().removes, 1);
  EXPECT_FALSE(hook::installed());
}

TEST_F(LifecycleTest, InstanceMadeWhileTheRoleIsFreeSetsUpAgain) {
  HostEffectBase* first = create();
  HostEffectBase* second = create();
  destroy(first);
  pluginState().translationEnabled = 1;
  pluginState().readCommentCodes = 0;
  writeBytes(iniPath(), "F:\\again");

  // Creation takes a free role with a full setup, unlike runEffect: switches return to their
  // defaults, the ini file is read and the hook is installed a second time with no removal
  // between.
  HostEffectBase* third = create();
  EXPECT_TRUE(isActive(third));
  EXPECT_FALSE(isActive(second));
  EXPECT_EQ(pluginState().translationEnabled, 0);
  EXPECT_EQ(pluginState().readCommentCodes, 1);
  EXPECT_EQ(pluginState().logDirectory.get(), "F:\\again");
  EXPECT_EQ(hook::calls().installs, 2);
  slot::runEffect(second);
  EXPECT_FALSE(isActive(second));
}

TEST_F(LifecycleTest, LastDestructionRemovesTheHookAndRestartsNumbering) {
  HostEffectBase* first = create();
  HostEffectBase* second = create();
  // 0xA takes the first number, so 0xB gets 2; after the last destruction 0xB is the first to ask
  // and gets 1.
  pluginState().logNumbering.componentNumber(0xA);
  EXPECT_EQ(pluginState().logNumbering.componentNumber(0xB), 2);
  destroy(first);
  // Destroying the active instance wrote this file; with it gone, the check below shows that the
  // last, passive one writes none.
  std::remove(iniPath().c_str());
  pluginState().translationEnabled = 1;
  pluginState().loggingEnabled = 1;

  destroy(second);  // passive, and the last
  EXPECT_EQ(hook::calls().removes, 1);
  EXPECT_FALSE(exists(iniPath()));
  EXPECT_EQ(pluginState().logNumbering.componentNumber(0xB), 1) << "numbering starts again at 1";
  EXPECT_EQ(pluginState().translationEnabled, 1) << "switches outlive the instances";
  EXPECT_EQ(pluginState().loggingEnabled, 1);

  create();
  EXPECT_EQ(pluginState().translationEnabled, 0)
      << "and return to their defaults with a new first instance";
  EXPECT_EQ(pluginState().loggingEnabled, 0);
}

TEST_F(LifecycleTest, GlobalCodeEntriesOutliveTheirInstances) {
  HostEffectBase* first = create();
  pluginState().globalCode.setEntry(key(first), "stale=1");
  HostEffectBase* second = create();
  pluginState().globalCode.setEntry(key(second), "b=2");
  // Taken before destruction, since the pointer must not be used afterwards.
  const auto secondKey = key(second);

  destroy(second);
  EXPECT_EQ(pluginState().globalCode.entry(secondKey), "b=2") << "kept while others remain";
  const auto firstKey = key(first);
  // Set again just before the destruction, so an empty entry afterwards can only come from that
  // destruction.
  pluginState().globalCode.setEntry(firstKey, "a=1");
  destroy(first);
  EXPECT_EQ(pluginState().globalCode.entry(firstKey), "")
      << "the last instance's own entry is emptied";
  EXPECT_EQ(pluginState().globalCode.entry(secondKey), "b=2");

  pluginState().globalCode.setEntry(0x1, "x");
  // A new instance can receive the memory of a destroyed one, and with it the key and any entry
  // left there. The active instance empties its own key only, so 0x1 keeps its code.
  HostEffectBase* third = create();
  EXPECT_EQ(pluginState().globalCode.entry(key(third)), "") << "the active instance starts empty";
  EXPECT_EQ(pluginState().globalCode.entry(0x1), "x");
}

TEST_F(LifecycleTest, IniFileYieldsItsFirstWord) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string expected;
  };
  // Leading whitespace is skipped and the next whitespace ends the word, so a path with a space is
  // cut: "C:\\my logs" gives "C:\\my". A word stops at 2047 characters, and a file with no word
  // gives the default.
  const Case cases[] = {
      {"word", "C:\\x", "C:\\x"},
      {"leading whitespace and line end", " \t\r\n\v\fD:\\logs\r\nrest", "D:\\logs"},
      {"space ends the word", "C:\\my logs", "C:\\my"},
      {"every separator", "a\tb", "a"},
      {"vertical tab", "a\vb", "a"},
      {"form feed", "a\fb", "a"},
      {"long word", std::string(3000, 'w'), std::string(2047, 'w')},
      {"empty file", "", "C:\\avslog"},
      {"whitespace only", " \r\n\t ", "C:\\avslog"},
  };
  for (const Case& c : cases) {
    writeBytes(iniPath(), c.bytes);
    // Each round has one instance only, so it is active and reads the file just written.
    HostEffectBase* effect = create();
    EXPECT_EQ(pluginState().logDirectory.get(), c.expected) << c.name;
    destroy(effect);
  }

  std::remove(iniPath().c_str());
  HostEffectBase* effect = create();
  EXPECT_EQ(pluginState().logDirectory.get(), "C:\\avslog") << "no ini file";
  destroy(effect);
  EXPECT_EQ(fileBytes(iniPath()), "C:\\avslog");
}

TEST_F(LifecycleTest, UnwritableIniFileIsLeftAlone) {
  // The ini file is sought beside the module, here in a folder that does not exist: reading falls
  // back to the default, and the failed write at destruction creates nothing and shows no message.
  platform::standin::setModuleFileName(library.win32("missing\\quorvane.ape"));
  HostEffectBase* effect = create();
  EXPECT_EQ(pluginState().logDirectory.get(), "C:\\avslog");
  destroy(effect);
  EXPECT_FALSE(exists(library.path() + "/missing"));
  EXPECT_TRUE(platform::standin::shownMessages().empty());
}

TEST_F(LifecycleTest, LibraryDirectoryIsTheModuleNameBeforeItsLastBackslash) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Host\\Plugins\\quorvane.ape", "C:\\Host\\Plugins"},
      {"quorvane.ape", ""},
      {"", ""},
  };
  for (const auto& [moduleName, expected] : cases) {
    platform::standin::setModuleFileName(moduleName);
    HostEffectBase* effect = create();
    EXPECT_EQ(pluginState().libraryDirectory.get(), expected) << moduleName;
    destroy(effect);
  }
}

TEST_F(LifecycleTest, SlotZeroFreesOnlyWhenAsked) {
  // Without the flag the host keeps the memory: destroy in place, then the
  // test gives the memory back itself.
  void* memory = ::operator new(sizeof(TranslatorComponent));
  // Built in place without the factory; the constructor itself counts the instance.
  HostEffectBase* effect = new (memory) TranslatorComponent();
  EXPECT_EQ(pluginState().instanceCount, 1);
  // Flag 0 still runs the whole teardown, down to removing the hook, but must leave the memory
  // alone: the delete below would otherwise free it twice.
  slot::destroy(effect, 0);
  EXPECT_EQ(pluginState().instanceCount, 0);
  EXPECT_EQ(hook::calls().removes, 1);
  ::operator delete(memory);
}

}  // namespace
}  // namespace quorvane
