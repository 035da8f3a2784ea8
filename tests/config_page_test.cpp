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
#include "translation.h"

namespace quorvane {
namespace {

using testing::DialogResource;
using testing::fileBytes;
using testing::ResourceControl;
namespace slot = testing::slot;
namespace standin = platform::standin;

// Returns a reference into the caller's vector, so the vector has to outlive it: pass a named one,
// as the tests here do, not a temporary. An absent id throws, which fails the test with the number
// that was sought.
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
  // One row for one control, in the dialog's own units. Static texts that share the id -1 cannot
  // be looked up by id, so rows are matched by position instead.
  struct Expected {
    int id;
    const char* windowClass;
    const char* text;
    int x, y, width, height;
    bool disabled;
  };
  const char* notice =
      "You only need one instance of this component per preset. Please delete either one.";
  // The order of the rows matters: row i is compared with control i of the script, and Windows
  // takes the tab order from that same sequence.
  const std::vector<Expected> active = {
      {1001, "Button", "Activate Code Logging", 6, 6, 89, 13, false},
      {1008, "Edit", "", 95, 6, 132, 12, false},
      {1000, "Button", "Activate Nimbrell Support", 6, 20, 103, 13, false},
      {1003, "Button", "Translate first level", 17, 35, 103, 13, false},
      {1004, "Button", "Read Comment Codes", 17, 50, 103, 13, false},
      {-1, "Static", "Using Translator v", 17, 68, 59, 8, false},
      {1002, "Static", "0.00.00", 76, 68, 34, 8, false},
      {-1, "Static", "Global code:", 6, 80, 43, 8, false},
      {1007, "Edit", "", 6, 88, 221, 64, false},
      {1011, "Static", "Diagnostics:", 6, 156, 50, 8, false},
      {1010, "Button", "Clear", 187, 154, 40, 11, false},
      {1009, "Edit", "", 6, 167, 221, 45, false},
  };
  // Differs from the active table in four ways: there is no 1008, the first check box is wider
  // (146 instead of 89), the settings controls are disabled, and the notice comes last. The edit
  // boxes and Clear stay enabled. Both tables have twelve rows, so the count alone does not tell
  // the dialogs apart.
  const std::vector<Expected> passive = {
      {1001, "Button", "Activate Code Logging", 6, 6, 146, 13, true},
      {1000, "Button", "Activate Nimbrell Support", 6, 20, 103, 13, true},
      {1003, "Button", "Translate first level", 17, 35, 103, 13, true},
      {1004, "Button", "Read Comment Codes", 17, 50, 103, 13, true},
      {-1, "Static", "Using Translator v", 17, 68, 59, 8, true},
      {1002, "Static", "0.00.00", 76, 68, 34, 8, true},
      {-1, "Static", "Global code:", 6, 80, 43, 8, true},
      {1007, "Edit", "", 6, 88, 221, 64, false},
      {1011, "Static", "Diagnostics:", 6, 156, 50, 8, false},
      {1010, "Button", "Clear", 187, 154, 40, 11, false},
      {1009, "Edit", "", 6, 167, 221, 45, false},
      {-1, "Static", notice, 152, 6, 75, 50, false},
  };
  const auto dialogs = testing::readResourceScript();
  for (const auto& [id, expected] : {std::pair{109, active}, std::pair{110, passive}}) {
    const DialogResource& dialog = dialogNumbered(dialogs, id);
    // Has to stop the test on a mismatch, since the loop indexes the dialog's controls by the
    // table's length.
    ASSERT_EQ(dialog.controls.size(), expected.size()) << id;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const ResourceControl& got = dialog.controls[i];
      const Expected& want = expected[i];
      // Gives for example "109/Clear/1010". The text is part of it because the id -1 occurs more
      // than once in a dialog.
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
        // 1010 is the one push button. The others have to be automatic check boxes, which flip
        // their own tick when clicked.
        EXPECT_TRUE(got.hasStyle(want.id == 1010 ? "BS_PUSHBUTTON" : "BS_AUTOCHECKBOX")) << where;
      }
    }
  }
}

TEST(ConfigPageResources, EditBoxesHaveTheirStyles) {
  const auto dialogs = testing::readResourceScript();
  // Only dialog 109 has the log directory box, so it is looked up outside the loop over both
  // dialogs.
  const ResourceControl* logBox = dialogNumbered(dialogs, 109).control(1008);
  ASSERT_NE(logBox, nullptr);
  for (const char* style : {"WS_BORDER", "ES_AUTOHSCROLL"})
    EXPECT_TRUE(logBox->hasStyle(style)) << style;
  EXPECT_FALSE(logBox->hasStyle("ES_MULTILINE"));
  for (int id : {109, 110}) {
    const ResourceControl* codeBox = dialogNumbered(dialogs, id).control(1007);
    ASSERT_NE(codeBox, nullptr);
    // ES_WANTRETURN lets Enter start a new line in the box; without it the key would go to the
    // dialog's default button.
    for (const char* style : {"WS_BORDER", "WS_VSCROLL", "ES_MULTILINE", "ES_WANTRETURN",
                              "ES_AUTOHSCROLL", "ES_AUTOVSCROLL"}) {
      EXPECT_TRUE(codeBox->hasStyle(style)) << id << " " << style;
    }
    const ResourceControl* diagnosticsBox = dialogNumbered(dialogs, id).control(1009);
    ASSERT_NE(diagnosticsBox, nullptr);
    for (const char* style : {"WS_BORDER", "WS_VSCROLL", "WS_HSCROLL", "ES_MULTILINE",
                              "ES_READONLY", "ES_AUTOHSCROLL", "ES_AUTOVSCROLL"}) {
      EXPECT_TRUE(diagnosticsBox->hasStyle(style)) << id << " " << style;
    }
  }
}

// Runs against the process-wide pluginState(), which the tests set directly and read back to see
// what the page did.
class ConfigPageTest : public testing::HostFixture {
 protected:
  // Opens the page through the component's slot, as the host does. The module and parent handles
  // are made-up values that serve only to be compared with what the dialog was given.
  WindowHandle openPage(HostEffectBase* effect) {
    return slot::createConfigPage(effect, reinterpret_cast<ModuleHandle>(0x10000000), parent);
  }
  // An absent control gives "<absent>", so a test can tell it from a box that is there but empty.
  static std::string text(WindowHandle page, int id) {
    const standin::ControlState* control = standin::control(page, id);
    return control == nullptr ? "<absent>" : control->text;
  }
  // The control has to exist on the page, as its state is read without a null check; use text() to
  // ask whether it does.
  static bool ticked(WindowHandle page, int id) { return standin::control(page, id)->checked; }
  static std::string globalCodeOf(HostEffectBase* effect) {
    return pluginState().globalCode.entry(GlobalCodeMap::keyOf(effect));
  }

  WindowHandle parent = reinterpret_cast<WindowHandle>(0x2000);
};

TEST_F(ConfigPageTest, ActivePageShowsTheSettings) {
  HostEffectBase* effect = create();
  // The settings are put in place before the page opens, because what is tested is that opening
  // copies them into the controls.
  pluginState().logDirectory.set("D:\\logs");
  pluginState().globalCode.setEntry(GlobalCodeMap::keyOf(effect), "n=1");
  // Neither 0 nor 1 on purpose: the box has to be ticked for a nonzero value other than 1 too.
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
  // The resource holds "0.00.00" here, so this text shows that the page wrote the label when it
  // opened.
  EXPECT_EQ(text(page, page::versionLabel), "1.25.00");
  EXPECT_EQ(text(page, page::logDirectoryBox), "D:\\logs");
  EXPECT_EQ(text(page, page::globalCodeBox), "n=1");
  EXPECT_TRUE(ticked(page, page::translationBox));
  EXPECT_FALSE(ticked(page, page::loggingBox));
  EXPECT_TRUE(ticked(page, page::firstLevelBox));
  EXPECT_FALSE(ticked(page, page::commentCodesBox));
}

TEST_F(ConfigPageTest, PassivePageHasNoLogDirectoryButItsOwnGlobalCode) {
  // The order decides the roles: the instance created while another one exists gets the passive
  // page.
  HostEffectBase* active = create();
  HostEffectBase* passive = create();
  WindowHandle page = openPage(passive);
  EXPECT_EQ(standin::dialogResource(page), page::passiveResource);
  EXPECT_EQ(text(page, page::logDirectoryBox), "<absent>");
  EXPECT_EQ(text(page, page::versionLabel), "1.25.00");

  standin::typeText(page, page::globalCodeBox, "b=2");
  pluginState().globalCode.setEntry(GlobalCodeMap::keyOf(active), "a=1");
  // The passive page's text went under the passive instance's own key, and setting the active
  // one's entry afterwards left it alone.
  EXPECT_EQ(globalCodeOf(passive), "b=2");
  pluginState().translationEnabled = 1;
  pluginState().translateFirstLevel = 1;
  // The compiled code mentions neither a nor b, so both assignments can only come from the global
  // codes: those of both instances go into one translation.
  const std::string translated = testing::compiledText(1, "c=3");
  EXPECT_NE(translated.find("assign(a,1)"), std::string::npos) << translated;
  EXPECT_NE(translated.find("assign(b,2)"), std::string::npos) << translated;

  standin::resize(page, 400, 300);  // no log-directory box to place
  // The left edge 6 plus a width of 400 - 9 = 391.
  EXPECT_EQ(standin::control(page, page::globalCodeBox)->position.right, 6 + 391);
}

TEST_F(ConfigPageTest, TypingAndClickingChangeTheSettingsAtOnce) {
  HostEffectBase* effect = create();
  WindowHandle page = openPage(effect);

  standin::typeText(page, page::logDirectoryBox, "E:\\new logs");
  EXPECT_EQ(pluginState().logDirectory.get(), "E:\\new logs");
  EXPECT_EQ(fileBytes(iniPath()), "<missing>") << "the ini file waits for the destruction";
  // Emptying the box is a change like any other: the directory becomes empty rather than keeping
  // its last value.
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
  // Each box is clicked twice, so both directions are seen from whichever state it starts in, and
  // the setting ends as 0 or 1 to match the tick.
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
  // The file is written when the instance is destroyed and holds the last directory typed and
  // nothing else, not even a line end.
  EXPECT_EQ(fileBytes(iniPath()), "E:\\final");
}

TEST_F(ConfigPageTest, LoadedSevenTicksTheBoxAndTogglingSavesOne) {
  HostEffectBase* effect = create();
  // Byte 0 carries the translation switch, the only one the expectations below look at.
  std::vector<unsigned char> record = {7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
  slot::loadSettings(effect, record);
  WindowHandle page = openPage(effect);
  EXPECT_TRUE(ticked(page, page::translationBox));
  // Opening the page ticks the box but does not write back, so the loaded 7 survives until the
  // user clicks.
  EXPECT_EQ(slot::saveSettings(effect)[0], 7);
  // Two clicks take the setting from 7 to 0 and then to 1: a tick only knows on and off, so the 7
  // cannot come back.
  standin::click(page, page::translationBox);
  standin::click(page, page::translationBox);
  EXPECT_EQ(slot::saveSettings(effect)[0], 1);
}

TEST_F(ConfigPageTest, SizeChangesPlaceTheEditBoxes) {
  HostEffectBase* effect = create();
  WindowHandle page = openPage(effect);
  // Set before the resize, to show that placing a hidden box does not make it appear.
  standin::control(page, page::globalCodeBox)->visible = false;

  standin::resize(page, 400, 300);
  const standin::ControlState* logBox = standin::control(page, page::logDirectoryBox);
  const standin::ControlState* codeBox = standin::control(page, page::globalCodeBox);
  EXPECT_EQ(logBox->position.left, 95);
  EXPECT_EQ(logBox->position.top, 6);
  // The left edge stays and the width becomes 400 - 143 = 257, so the right edge is at 352.
  EXPECT_EQ(logBox->position.right, 95 + 400 - 143);
  EXPECT_EQ(logBox->position.bottom, 6 + 12) << "its height stays";
  EXPECT_TRUE(logBox->shown);
  // The global code and the diagnostics area under it (60 high, from the
  // global code's bottom edge to the diagnostics box's) share the height the
  // global code alone had, 300 - 145.
  EXPECT_EQ(codeBox->position.left, 6);
  EXPECT_EQ(codeBox->position.top, 88);
  EXPECT_EQ(codeBox->position.right, 6 + 400 - 9);
  // 183, which is the height of 95 left for the global code once the 60 of the diagnostics area
  // are taken off, below the top edge 88.
  EXPECT_EQ(codeBox->position.bottom, 88 + 300 - 145 - 60);
  EXPECT_FALSE(codeBox->shown) << "a box without the visible style is hidden";
  // How far the diagnostics area moves: its bottom edge goes from 212 (167 + 45 in the resource)
  // to 243, so everything in it moves down by 31.
  const int down = (88 + 300 - 145) - 212;
  const standin::ControlState* diagnostics = standin::control(page, page::diagnosticsBox);
  EXPECT_EQ(diagnostics->position.left, 6);
  EXPECT_EQ(diagnostics->position.top, 167 + down) << "its height stays";
  EXPECT_EQ(diagnostics->position.right, 6 + 400 - 9);
  EXPECT_EQ(diagnostics->position.bottom, 212 + down);
  const standin::ControlState* label = standin::control(page, page::diagnosticsLabel);
  EXPECT_EQ(label->position.top, 156 + down);
  EXPECT_EQ(label->position.left, 6);
  const standin::ControlState* button = standin::control(page, page::clearDiagnosticsButton);
  EXPECT_EQ(button->position.top, 154 + down);
  EXPECT_EQ(button->position.right, 6 + 400 - 9) << "right-aligned with the box";
  EXPECT_EQ(button->position.right - button->position.left, 40);

  // The same size again moves nothing; a page too small for the global code
  // leaves it no height rather than a negative one.
  standin::resize(page, 400, 300);
  // Read through the pointer taken before this resize, which sees the control's current state.
  // Adding the offset to the current position each time would have moved the box another 31 down.
  EXPECT_EQ(diagnostics->position.top, 167 + down);
  standin::resize(page, 400, 150);
  // 150 - 145 - 60 is -55, which has to become a height of 0.
  EXPECT_EQ(codeBox->position.bottom, codeBox->position.top);
}

TEST_F(ConfigPageTest, EveryPageActsForTheInstanceWhosePageCameLast) {
  HostEffectBase* first = create();
  HostEffectBase* second = create();
  WindowHandle firstPage = openPage(first);
  WindowHandle secondPage = openPage(second);
  EXPECT_EQ(pluginState().configInstance, static_cast<TranslatorComponent*>(second));

  // The page procedure looks up pluginState().configInstance rather than remembering whose page it
  // is, so text typed in the first page lands in the second instance's global code.
  standin::typeText(firstPage, page::globalCodeBox, "typed in the first page");
  EXPECT_EQ(globalCodeOf(second), "typed in the first page");
  EXPECT_EQ(globalCodeOf(first), "");
  standin::destroyDialog(secondPage);
  standin::destroyDialog(firstPage);
}

// What a compile noticed about its code, shown on the page: stored by the
// compile, read by the page on its own thread when the posted message comes.
class ConfigPageDiagnosticsTest : public ConfigPageTest {
 protected:
  // The base fixture has to be set up before an instance can be created. Translation is switched
  // on because the findings shown come from translating the code.
  void SetUp() override {
    ConfigPageTest::SetUp();
    effect = create();
    pluginState().translationEnabled = 1;
  }
  std::string shown(WindowHandle page) { return text(page, page::diagnosticsBox); }

  HostEffectBase* effect = nullptr;
};

TEST_F(ConfigPageDiagnosticsTest, ACompileBeforeThePageOpensIsShownWhenItOpens) {
  const std::string translated = testing::compiledText(1, "x = sin(a) * 2\r\ny == 2;");
  WindowHandle page = openPage(effect);
  // Each line starts with the first line of the compiled code in brackets, then line and column
  // counted from 1. Findings of one compile stand in the order of the text.
  EXPECT_EQ(shown(page),
            "[x = sin(a) * 2] 2:1: warning: this statement runs on from the one before: a "
            "\";\" seems to be missing in front of it\r\n"
            "[x = sin(a) * 2] 2:3: warning: \"==\" is no operator here: the translator reads "
            "\"=\" as an assignment, so \"a == b\" assigns");
  // The host receives the same text as a translation without diagnostics.
  EXPECT_EQ(translated, testing::translation("x = sin(a) * 2\r\ny == 2;").text);
}

TEST_F(ConfigPageDiagnosticsTest, ACompileWhileThePageIsOpenReachesItThroughAPostedMessage) {
  WindowHandle page = openPage(effect);
  EXPECT_EQ(shown(page), "");
  testing::compiledText(1, "\r\n  a = (1;");
  EXPECT_EQ(shown(page), "") << "the compile never touches a window";
  // Delivering the posted message is what makes the page read the log, so the box stays empty up
  // to here.
  EXPECT_EQ(standin::deliverPostedMessages(), 1u);
  EXPECT_EQ(shown(page).substr(0, 20), "[a = (1;] 2:7: error");

  // Newest first; the clean compile adds nothing.
  testing::compiledText(2, "b = 1;");
  testing::compiledText(3, "c = 1 +;\r\nc == 2");
  standin::deliverPostedMessages();
  EXPECT_EQ(shown(page).substr(0, 13), "[c = 1 +;] 2:") << shown(page);
  EXPECT_NE(shown(page).find("\r\n[a = (1;] 2:7: error"), std::string::npos) << shown(page);

  standin::click(page, page::clearDiagnosticsButton);
  EXPECT_EQ(shown(page), "");
  // Clear empties the shared log as well as the box; otherwise the next message would bring the
  // old lines back.
  EXPECT_TRUE(pluginState().diagnostics.lines().empty());

  // A page that is gone is told nothing.
  standin::destroyDialog(page);
  testing::compiledText(4, "d == 1");
  EXPECT_EQ(standin::deliverPostedMessages(), 0u);
  // The finding is still stored although no message was posted, so a page opened later can show
  // it.
  EXPECT_EQ(pluginState().diagnostics.lines().size(), 1u);
}

TEST_F(ConfigPageDiagnosticsTest, APassivePageShowsThemTooAndTheListIsBounded) {
  HostEffectBase* passive = create();
  // Each compile draws one finding, labelled n0 to n129, and all come before the page opens.
  for (int i = 0; i < 130; ++i) {
    testing::compiledText(1, ("n" + std::to_string(i) + " == 1").c_str());
  }
  WindowHandle page = openPage(passive);
  EXPECT_EQ(standin::dialogResource(page), page::passiveResource);
  const std::string list = shown(page);
  // Lines are separated by line ends with none after the last, hence the + 1.
  EXPECT_EQ(std::count(list.begin(), list.end(), '\n') + 1,
            static_cast<long>(DiagnosticsLog::capacity));
  EXPECT_EQ(list.substr(0, 7), "[n129 =") << "newest first";
  // n30 to n129 are the 100 newest, so n30 is the oldest line kept and n29 the first one gone.
  EXPECT_NE(list.find("[n30 =="), std::string::npos);
  EXPECT_EQ(list.find("[n29 =="), std::string::npos) << "the oldest dropped off";
}

}  // namespace
}  // namespace quorvane
