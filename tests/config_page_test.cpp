// The settings page: the dialog resources as shipped, and the page procedure
// run against the stand-in dialogs, driven as a user would.
#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/plugin/config_page_ids.h"
#include "host/plugin/plugin_state.h"
#include "host/plugin/translator_component.h"
#include "testing/host_driver/host_fixture.h"
#include "testing/host_driver/resource_script.h"
#include "testing/platform_standin/platform_standin.h"

namespace quorvane {
namespace {

using testing::DialogResource;
using testing::fileBytes;
using testing::ResourceControl;
namespace slot = testing::slot;
namespace standin = platform::standin;

const DialogResource& dialogNumbered(const std::vector<DialogResource>& dialogs, int id) {
  for (const DialogResource& dialog : dialogs) {
    if (dialog.id == id) return dialog;
  }
  throw std::runtime_error("no dialog " + std::to_string(id));
}

TEST(ConfigPageResources, BothDialogsAreChildPagesOfTheSameSizeAndFont) {
  const auto dialogs = testing::readResourceScript();
  ASSERT_EQ(dialogs.size(), 2u);
  for (int id : {109, 110}) {
    const DialogResource& dialog = dialogNumbered(dialogs, id);
    EXPECT_EQ(dialog.width, 230) << id;
    EXPECT_EQ(dialog.height, 213) << id;
    EXPECT_EQ(dialog.fontName, "MS Sans Serif") << id;
    EXPECT_EQ(dialog.fontSize, 8) << id;
    EXPECT_EQ(dialog.caption, "") << id;
    EXPECT_NE(std::find(dialog.styles.begin(), dialog.styles.end(), "WS_CHILD"),
              dialog.styles.end())
        << id;
  }
}

TEST(ConfigPageResources, ControlsAreExactlyThoseOfTheTable) {
  struct Expected {
    int id;
    const char* windowClass;
    const char* text;
    int x, y, width, height;
    bool disabled;
  };
  const char* notice =
      "You only need one instance of this component per preset. Please delete either one.";
  const std::vector<Expected> active = {
      {1001, "Button", "Activate Code Logging", 6, 6, 89, 13, false},
      {1008, "Edit", "", 95, 6, 132, 12, false},
      {1000, "Button", "Activate Nimbrell Support", 6, 20, 103, 13, false},
      {1003, "Button", "Translate first level", 17, 35, 103, 13, false},
      {1004, "Button", "Read Comment Codes", 17, 50, 103, 13, false},
      {-1, "Static", "Using Translator v", 17, 68, 59, 8, false},
      {1002, "Static", "0.00.00", 76, 68, 34, 8, false},
      {-1, "Static", "Global code:", 6, 80, 43, 8, false},
      {1007, "Edit", "", 6, 88, 221, 124, false},
  };
  const std::vector<Expected> passive = {
      {1001, "Button", "Activate Code Logging", 6, 6, 146, 13, true},
      {1000, "Button", "Activate Nimbrell Support", 6, 20, 103, 13, true},
      {1003, "Button", "Translate first level", 17, 35, 103, 13, true},
      {1004, "Button", "Read Comment Codes", 17, 50, 103, 13, true},
      {-1, "Static", "Using Translator v", 17, 68, 59, 8, true},
      {1002, "Static", "0.00.00", 76, 68, 34, 8, true},
      {-1, "Static", "Global code:", 6, 80, 43, 8, true},
      {1007, "Edit", "", 6, 88, 221, 124, false},
      {-1, "Static", notice, 152, 6, 75, 50, false},
  };
  const auto dialogs = testing::readResourceScript();
  for (const auto& [id, expected] : {std::pair{109, active}, std::pair{110, passive}}) {
    const DialogResource& dialog = dialogNumbered(dialogs, id);
    ASSERT_EQ(dialog.controls.size(), expected.size()) << id;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const ResourceControl& got = dialog.controls[i];
      const Expected& want = expected[i];
      const std::string where =
          std::to_string(id) + "/" + want.text + "/" + std::to_string(want.id);
      EXPECT_EQ(got.id, want.id) << where;
      EXPECT_EQ(got.windowClass, want.windowClass) << where;
      EXPECT_EQ(got.text, want.text) << where;
      EXPECT_EQ(got.x, want.x) << where;
      EXPECT_EQ(got.y, want.y) << where;
      EXPECT_EQ(got.width, want.width) << where;
      EXPECT_EQ(got.height, want.height) << where;
      EXPECT_EQ(got.hasStyle("WS_DISABLED"), want.disabled) << where;
      if (std::string(want.windowClass) == "Button") {
        EXPECT_TRUE(got.hasStyle("BS_AUTOCHECKBOX")) << where;
      }
    }
  }
}

TEST(ConfigPageResources, EditBoxesHaveTheirStyles) {
  const auto dialogs = testing::readResourceScript();
  const ResourceControl* logBox = dialogNumbered(dialogs, 109).control(1008);
  ASSERT_NE(logBox, nullptr);
  for (const char* style : {"WS_BORDER", "ES_AUTOHSCROLL"})
    EXPECT_TRUE(logBox->hasStyle(style)) << style;
  EXPECT_FALSE(logBox->hasStyle("ES_MULTILINE"));
  for (int id : {109, 110}) {
    const ResourceControl* codeBox = dialogNumbered(dialogs, id).control(1007);
    ASSERT_NE(codeBox, nullptr);
    for (const char* style : {"WS_BORDER", "WS_VSCROLL", "ES_MULTILINE", "ES_WANTRETURN",
                              "ES_AUTOHSCROLL", "ES_AUTOVSCROLL"}) {
      EXPECT_TRUE(codeBox->hasStyle(style)) << id << " " << style;
    }
  }
}

class ConfigPageTest : public testing::HostFixture {
 protected:
  WindowHandle openPage(HostEffectBase* effect) {
    return slot::createConfigPage(effect, reinterpret_cast<ModuleHandle>(0x10000000), parent);
  }
  static std::string text(WindowHandle page, int id) {
    const standin::ControlState* control = standin::control(page, id);
    return control == nullptr ? "<absent>" : control->text;
  }
  static bool ticked(WindowHandle page, int id) { return standin::control(page, id)->checked; }
  static std::string globalCodeOf(HostEffectBase* effect) {
    return pluginState().globalCode.entry(GlobalCodeMap::keyOf(effect));
  }

  WindowHandle parent = reinterpret_cast<WindowHandle>(0x2000);
};

TEST_F(ConfigPageTest, ActivePageShowsTheSettings) {
  HostEffectBase* effect = create();
  pluginState().logDirectory.set("D:\\logs");
  pluginState().globalCode.setEntry(GlobalCodeMap::keyOf(effect), "n=1");
  pluginState().translationEnabled = 7;
  pluginState().loggingEnabled = 0;
  pluginState().translateFirstLevel = 1;
  pluginState().readCommentCodes = 0;

  WindowHandle page = openPage(effect);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(standin::dialogResource(page), page::activeResource);
  EXPECT_EQ(standin::dialogParent(page), parent);
  EXPECT_EQ(standin::dialogModule(page), reinterpret_cast<ModuleHandle>(0x10000000));
  EXPECT_EQ(pluginState().configInstance, static_cast<TranslatorComponent*>(effect));
  EXPECT_EQ(text(page, page::versionLabel), "1.25.00");
  EXPECT_EQ(text(page, page::logDirectoryBox), "D:\\logs");
  EXPECT_EQ(text(page, page::globalCodeBox), "n=1");
  EXPECT_TRUE(ticked(page, page::translationBox));
  EXPECT_FALSE(ticked(page, page::loggingBox));
  EXPECT_TRUE(ticked(page, page::firstLevelBox));
  EXPECT_FALSE(ticked(page, page::commentCodesBox));
}

TEST_F(ConfigPageTest, PassivePageHasNoLogDirectoryButItsOwnGlobalCode) {
  HostEffectBase* active = create();
  HostEffectBase* passive = create();
  WindowHandle page = openPage(passive);
  EXPECT_EQ(standin::dialogResource(page), page::passiveResource);
  EXPECT_EQ(text(page, page::logDirectoryBox), "<absent>");
  EXPECT_EQ(text(page, page::versionLabel), "1.25.00");

  standin::typeText(page, page::globalCodeBox, "b=2");
  pluginState().globalCode.setEntry(GlobalCodeMap::keyOf(active), "a=1");
  EXPECT_EQ(globalCodeOf(passive), "b=2");
  pluginState().translationEnabled = 1;
  pluginState().translateFirstLevel = 1;
  const std::string translated = testing::compiledText(1, "c=3");
  EXPECT_NE(translated.find("assign(a,1)"), std::string::npos) << translated;
  EXPECT_NE(translated.find("assign(b,2)"), std::string::npos) << translated;

  standin::resize(page, 400, 300);  // no log-directory box to place
  EXPECT_EQ(standin::control(page, page::globalCodeBox)->position.right, 6 + 391);
}

TEST_F(ConfigPageTest, TypingAndClickingChangeTheSettingsAtOnce) {
  HostEffectBase* effect = create();
  WindowHandle page = openPage(effect);

  standin::typeText(page, page::logDirectoryBox, "E:\\new logs");
  EXPECT_EQ(pluginState().logDirectory.get(), "E:\\new logs");
  EXPECT_EQ(fileBytes(iniPath()), "<missing>") << "the ini file waits for the destruction";
  standin::typeText(page, page::logDirectoryBox, "");
  EXPECT_EQ(pluginState().logDirectory.get(), "");
  standin::typeText(page, page::logDirectoryBox, "E:\\final");
  standin::typeText(page, page::globalCodeBox, "g=1;\r\nh=2");
  EXPECT_EQ(globalCodeOf(effect), "g=1;\r\nh=2");

  const std::pair<int, std::atomic<std::int32_t>*> switches[] = {
      {page::translationBox, &pluginState().translationEnabled},
      {page::loggingBox, &pluginState().loggingEnabled},
      {page::commentCodesBox, &pluginState().readCommentCodes},
  };
  for (const auto& [id, value] : switches) {
    const bool before = ticked(page, id);
    standin::click(page, id);
    EXPECT_EQ(value->load(), before ? 0 : 1) << id;
    standin::click(page, id);
    EXPECT_EQ(value->load(), before ? 1 : 0) << id;
  }
  standin::click(page, page::firstLevelBox);
  EXPECT_EQ(pluginState().translateFirstLevel, 1);

  standin::destroyDialog(page);
  destroy(effect);
  EXPECT_EQ(fileBytes(iniPath()), "E:\\final");
}

TEST_F(ConfigPageTest, LoadedSevenTicksTheBoxAndTogglingSavesOne) {
  HostEffectBase* effect = create();
  std::vector<unsigned char> record = {7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
  slot::loadSettings(effect, record);
  WindowHandle page = openPage(effect);
  EXPECT_TRUE(ticked(page, page::translationBox));
  EXPECT_EQ(slot::saveSettings(effect)[0], 7);
  standin::click(page, page::translationBox);
  standin::click(page, page::translationBox);
  EXPECT_EQ(slot::saveSettings(effect)[0], 1);
}

TEST_F(ConfigPageTest, SizeChangesPlaceTheEditBoxes) {
  HostEffectBase* effect = create();
  WindowHandle page = openPage(effect);
  standin::control(page, page::globalCodeBox)->visible = false;

  standin::resize(page, 400, 300);
  const standin::ControlState* logBox = standin::control(page, page::logDirectoryBox);
  const standin::ControlState* codeBox = standin::control(page, page::globalCodeBox);
  EXPECT_EQ(logBox->position.left, 95);
  EXPECT_EQ(logBox->position.top, 6);
  EXPECT_EQ(logBox->position.right, 95 + 400 - 143);
  EXPECT_EQ(logBox->position.bottom, 6 + 12) << "its height stays";
  EXPECT_TRUE(logBox->shown);
  EXPECT_EQ(codeBox->position.left, 6);
  EXPECT_EQ(codeBox->position.top, 88);
  EXPECT_EQ(codeBox->position.right, 6 + 400 - 9);
  EXPECT_EQ(codeBox->position.bottom, 88 + 300 - 145);
  EXPECT_FALSE(codeBox->shown) << "a box without the visible style is hidden";
}

TEST_F(ConfigPageTest, EveryPageActsForTheInstanceWhosePageCameLast) {
  HostEffectBase* first = create();
  HostEffectBase* second = create();
  WindowHandle firstPage = openPage(first);
  WindowHandle secondPage = openPage(second);
  EXPECT_EQ(pluginState().configInstance, static_cast<TranslatorComponent*>(second));

  standin::typeText(firstPage, page::globalCodeBox, "typed in the first page");
  EXPECT_EQ(globalCodeOf(second), "typed in the first page");
  EXPECT_EQ(globalCodeOf(first), "");
  standin::destroyDialog(secondPage);
  standin::destroyDialog(firstPage);
}

}  // namespace
}  // namespace quorvane
