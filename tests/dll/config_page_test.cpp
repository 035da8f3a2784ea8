// The real DLL's settings page, built by the loader's dialog manager from the
// DLL's own dialog resources and driven as the host and a user would:
// texts, check boxes, typing (EN_CHANGE), clicks, WM_SIZE and WM_DESTROY.
#include "host_compiles.h"
#include "plugin_fixture.h"
#include "winload/observed/records.h"
#include "winload/win32/ui.h"

namespace quorvane::dll_testing {
namespace {

using testing::fileBytes;
namespace ui = winload::ui;

// Dialog units of the resources in pixels, with the base units 6 x 13.
winload::PixelRect pixels(int x, int y, int cx, int cy) {
  // Rounds to the nearest pixel, halves upward: 17 units across with base 6 and divisor 4 are 25.5
  // and give (204 + 4) / 8 = 26.
  const auto scale = [](int units, int base, int divisor) {
    return (units * base * 2 + divisor) / (2 * divisor);
  };
  // Position and size are rounded separately and then added. With x = 17 and cx = 103 the right
  // edge is 26 + 155 = 181, while scaling the sum of 120 units would give 180, so the two ways are
  // not interchangeable.
  const int left = scale(x, 6, 4);
  const int top = scale(y, 13, 8);
  return {left, top, left + scale(cx, 6, 4), top + scale(cy, 13, 8)};
}

class ConfigPage : public PluginTest {
 protected:
  // Sharing one host window lets a test open pages of several instances side by side under the
  // same parent.
  std::uint32_t openPage(Effect effect) { return createConfigPage(effect, host); }
  static winload::Window item(std::uint32_t page, int id) {
    return ui::inspect(ui::control(page, id));
  }
  // Keeps a control the page lacks apart from one whose text is empty, which a plain read of the
  // text could confuse.
  static std::string text(std::uint32_t page, int id) {
    return ui::control(page, id) == 0 ? "<absent>" : item(page, id).text;
  }
  static bool ticked(std::uint32_t page, int id) { return item(page, id).checkState == 1; }
  // Asks the DLL to save and decodes the result, so a test sees the settings the DLL holds and not
  // merely what the controls display.
  Record saved(Effect effect) { return recordOf(saveSettings(effect)); }

  std::uint32_t host = ui::createHostWindow();
};

TEST_F(ConfigPage, BothPagesHaveTheControlsOfTheirResource) {
  // Order matters: the first instance created takes the active role and the next one is passive.
  const Effect active = create();
  const Effect passive = create();
  struct Control {
    int id;
    const char* className;
    const char* text;
    winload::PixelRect rect;
    bool disabledWhenPassive;
  };
  const Control common[] = {
      {1000, "Button", "Activate Nimbrell Support", pixels(6, 20, 103, 13), true},
      {1003, "Button", "Translate first level", pixels(17, 35, 103, 13), true},
      {1004, "Button", "Read Comment Codes", pixels(17, 50, 103, 13), true},
      {1002, "Static", "1.25.00", pixels(76, 68, 34, 8), true},
      {1007, "Edit", "", pixels(6, 88, 221, 64), false},
      {1011, "Static", "Diagnostics:", pixels(6, 156, 50, 8), false},
      {1010, "Button", "Clear", pixels(187, 154, 40, 11), false},
      {1009, "Edit", "", pixels(6, 167, 221, 45), false},
  };
  const std::uint32_t activePage = openPage(active);
  const std::uint32_t passivePage = openPage(passive);
  for (const std::uint32_t page : {activePage, passivePage}) {
    const bool isPassive = page == passivePage;
    const winload::Window dialog = ui::inspect(page);
    EXPECT_EQ(dialog.parent, host);
    EXPECT_EQ(dialog.rect, pixels(0, 0, 230, 213));
    EXPECT_EQ(dialog.style & winload::style::child, winload::style::child);
    for (const Control& control : common) {
      const winload::Window window = item(page, control.id);
      EXPECT_EQ(window.className, control.className) << control.id;
      EXPECT_EQ(window.text, control.text) << control.id;
      EXPECT_EQ(window.rect, control.rect) << control.id;
      // Checked in both directions: a control marked true must be enabled on the active page and
      // disabled on the passive one, and the others must be enabled on both.
      EXPECT_EQ((window.style & winload::style::disabled) != 0,
                isPassive && control.disabledWhenPassive)
          << control.id;
    }
  }
  EXPECT_EQ(item(activePage, 1008).className, "Edit");
  EXPECT_EQ(item(activePage, 1008).rect, pixels(95, 6, 132, 12));
  EXPECT_EQ(item(activePage, 1001).rect, pixels(6, 6, 89, 13));
  EXPECT_EQ(text(passivePage, 1008), "<absent>");
  EXPECT_EQ(item(passivePage, 1001).rect, pixels(6, 6, 146, 13));
  // The checks by id cover ten controls on the active page and nine on the passive one. The totals
  // also catch a child added or lost among those not looked up here.
  EXPECT_EQ(ui::inspect(activePage).children.size(), 12u);
  EXPECT_EQ(ui::inspect(passivePage).children.size(), 12u);
}

TEST_F(ConfigPage, ActivePageShowsTheSettings) {
  // Must come before create(), because the first instance reads the ini file while it is being
  // created.
  testing::writeBytes(iniPath(), "D:\\logs");
  const Effect effect = create();
  // Comment codes are on by default, so the explicit 0 makes the unticked box below proof that the
  // page shows the stored setting and not the default.
  setSwitches(
      effect,
      {.translation = 7, .logging = 0, .firstLevel = 1, .commentCodes = 0, .globalCode = "n=1"});
  const std::uint32_t page = openPage(effect);
  ASSERT_NE(page, 0u);
  EXPECT_EQ(text(page, 1008), "D:\\logs");
  EXPECT_EQ(text(page, 1007), "n=1");
  EXPECT_TRUE(ticked(page, 1000));
  EXPECT_FALSE(ticked(page, 1001));
  EXPECT_TRUE(ticked(page, 1003));
  EXPECT_FALSE(ticked(page, 1004));
}

TEST_F(ConfigPage, TypingAndClickingChangeTheSettingsAtOnce) {
  const Effect effect = create();
  const std::uint32_t page = openPage(effect);

  ASSERT_TRUE(ui::typeText(ui::control(page, 1008), "E:\\new logs"));
  EXPECT_EQ(fileBytes(iniPath()), "<missing>") << "the ini file waits for the destruction";
  // Typing replaces the whole text of the box, so this directory is the one expected in the ini
  // file at the end.
  ui::typeText(ui::control(page, 1008), "E:\\final");
  ui::typeText(ui::control(page, 1007), "g=1;\r\nh=2");
  EXPECT_EQ(saved(effect).globalCode, "g=1;\r\nh=2");

  // The expected value comes from the tick before the click, so the loop holds for a box that
  // starts on as well as for one that starts off. Translation, for instance, goes from 0 to 1, and
  // comment codes go from 1 to 0.
  for (const int id : {1000, 1001, 1004}) {
    const bool before = ticked(page, id);
    ASSERT_TRUE(ui::click(ui::control(page, id)));
    const Record after = saved(effect);
    const int now = id == 1000   ? after.translation
                    : id == 1001 ? after.logging
                                 : after.commentCodes;
    EXPECT_EQ(now, before ? 0 : 1) << id;
  }
  ui::click(ui::control(page, 1003));
  EXPECT_EQ(saved(effect).firstLevel, 1);

  // The page goes first, then its instance. It is the destruction of the active instance that
  // writes the directory out.
  ui::destroy(page);
  destroy(effect);
  EXPECT_EQ(fileBytes(iniPath()), "E:\\final");
}

TEST_F(ConfigPage, PassivePageKeepsItsSwitchesAndTakesItsOwnGlobalCode) {
  const Effect active = create();
  const Effect passive = create();
  // The switches are set through the active instance only. The passive one still saves translation
  // 1 below, so the switches are common to both, while each instance keeps a global code of its
  // own.
  setSwitches(active, {.translation = 1, .firstLevel = 1, .globalCode = "a=1"});
  const std::uint32_t page = openPage(passive);
  EXPECT_FALSE(ui::click(ui::control(page, 1000))) << "disabled";
  EXPECT_EQ(saved(passive).translation, 1);

  ASSERT_TRUE(ui::typeText(ui::control(page, 1007), "b=2"));
  EXPECT_EQ(saved(passive).globalCode, "b=2");
  compileThroughHost(1, "c=3");
  // One compile must reach the host as one text holding both instances' global codes and the
  // compiled code. The searches below do not fix their order.
  ASSERT_EQ(seenCompiles().size(), 1u);
  const std::string& translated = seenCompiles()[0].text;
  EXPECT_NE(translated.find("assign(a,1)"), std::string::npos) << translated;
  EXPECT_NE(translated.find("assign(b,2)"), std::string::npos) << translated;
  EXPECT_NE(translated.find("assign(c,3)"), std::string::npos) << translated;
}

TEST_F(ConfigPage, LoadedSevenTicksTheBoxAndTogglingSavesOne) {
  const Effect effect = create();
  setSwitches(effect, {.translation = 7});
  const std::uint32_t page = openPage(effect);
  EXPECT_TRUE(ticked(page, 1000));
  // Opening the page must not reduce the loaded 7 to the 1 a ticked box stands for. Only a click
  // rewrites the value: two clicks leave the box ticked again, but the 7 is gone.
  EXPECT_EQ(saved(effect).translation, 7);
  ui::click(ui::control(page, 1000));
  ui::click(ui::control(page, 1000));
  EXPECT_EQ(saved(effect).translation, 1);
}

TEST_F(ConfigPage, SizeChangesPlaceTheEditBoxes) {
  const Effect effect = create();
  const std::uint32_t page = openPage(effect);
  const winload::PixelRect logBefore = item(page, 1008).rect;
  const winload::PixelRect codeBefore = item(page, 1007).rect;
  // Changes the window itself, since item() hands out a copy. The style is cleared before the
  // resize to show that moving the box does not make it visible.
  winload::findWindow(ui::control(page, 1007))->style &= ~winload::style::visible;

  ui::resize(page, 400, 300);
  const winload::Window logBox = item(page, 1008);
  const winload::Window codeBox = item(page, 1007);
  EXPECT_EQ(logBox.rect, (winload::PixelRect{logBefore.left, logBefore.top,
                                             logBefore.left + 400 - 143, logBefore.bottom}));
  EXPECT_NE(logBox.style & winload::style::visible, 0u);
  // The global code and the diagnostics area under it share the height the
  // global code alone had: 300 - 145 from the global code's top.
  const winload::PixelRect listBefore = pixels(6, 167, 221, 45);
  // The height from the bottom of the global code to the bottom of the diagnostics box, here 344 -
  // 247 = 97 pixels. The global code gives up this much so that both fit, and ends at 143 + 300 -
  // 145 - 97 = 201.
  const int area = listBefore.bottom - codeBefore.bottom;
  EXPECT_EQ(codeBox.rect,
            (winload::PixelRect{codeBefore.left, codeBefore.top, codeBefore.left + 400 - 9,
                                codeBefore.top + 300 - 145 - area}));
  EXPECT_EQ(codeBox.style & winload::style::visible, 0u)
      << "a box without the visible style stays hidden";
  // The shift shared by the label, the button and the diagnostics box. It is negative when the
  // page shrinks: 143 + 155 - 344 = -46 moves them up, and the gap of 24 pixels below the global
  // code stays the same.
  const int down = codeBefore.top + 300 - 145 - listBefore.bottom;
  EXPECT_EQ(item(page, 1009).rect,
            (winload::PixelRect{listBefore.left, listBefore.top + down, listBefore.left + 400 - 9,
                                listBefore.bottom + down}));
  const winload::PixelRect button = pixels(187, 154, 40, 11);
  // The button keeps its width of 60 pixels and lines up with the right edge of the diagnostics
  // box: 9 + 391 = 400, so it starts at 340.
  EXPECT_EQ(
      item(page, 1010).rect,
      (winload::PixelRect{listBefore.left + 400 - 9 - (button.right - button.left),
                          button.top + down, listBefore.left + 400 - 9, button.bottom + down}));
  EXPECT_EQ(item(page, 1011).rect.top, pixels(6, 156, 50, 8).top + down);
  EXPECT_NE(item(page, 1009).style & winload::style::visible, 0u);
}

TEST_F(ConfigPage, EveryPageActsForTheInstanceWhosePageCameLastUntilItIsDestroyed) {
  const Effect first = create();
  const Effect second = create();
  const std::uint32_t firstPage = openPage(first);
  const std::uint32_t secondPage = openPage(second);
  // The second page was opened last, so text typed into the first page lands in the second
  // instance and the first one's global code stays empty.
  ui::typeText(ui::control(firstPage, 1007), "typed in the first page");
  EXPECT_EQ(saved(second).globalCode, "typed in the first page");
  EXPECT_EQ(saved(first).globalCode, "");

  const winload::PixelRect before = item(firstPage, 1007).rect;
  // Destroying the page opened last also drops the boxes the DLL remembers for resizing, so the
  // surviving first page no longer rearranges itself.
  ui::destroy(secondPage);
  ui::resize(firstPage, 500, 400);
  EXPECT_EQ(item(firstPage, 1007).rect, before) << "the boxes were forgotten with the page";
  ui::destroy(firstPage);
}

// What the page's procedure hears while the page is made: the font the
// template names, before its controls exist, then WM_INITDIALOG.
TEST_F(ConfigPage, CreationSendsTheFontThenInitDialog) {
  const Effect effect = create();
  winload::clearRecords();
  const std::uint32_t page = openPage(effect);
  std::vector<std::uint32_t> heard;
  for (const winload::DialogMessageRecord& message : winload::dialogMessages()) {
    // The records cover other windows too, and the page's handle is known only once creation has
    // returned, so its messages are picked out afterwards.
    if (message.window == page) heard.push_back(message.message);
  }
  // Stops the test here if too little was heard, because the next lines index the first two
  // entries. Later messages are allowed.
  ASSERT_GE(heard.size(), 2u);
  EXPECT_EQ(heard[0], 0x0030u) << "WM_SETFONT";
  EXPECT_EQ(heard[1], 0x0110u) << "WM_INITDIALOG, and no WM_SIZE before it";
}

// What the compiles noticed about their code, on the page: a compile
// through the patched entry stores it, the page reads it on its own thread.
class ConfigPageDiagnostics : public ConfigPage {
 protected:
  void SetUp() override {
    ConfigPage::SetUp();
    // Created before a test's own instances, so this one holds the active role and a further
    // create() in a test yields a passive one.
    active = create();
    Record on;
    on.translation = 1;
    setSwitches(active, on);
  }
  std::string compile(std::uint32_t context, const char* code) {
    compileThroughHost(context, code);
    // Returned by value, so the text stays valid when a later compile makes the list of seen
    // compiles grow.
    return seenCompiles().back().text;
  }
  std::string shown(std::uint32_t page) { return text(page, 1009); }

  Effect active = 0;
};

TEST_F(ConfigPageDiagnostics, ACompileThroughTheHostShowsOnThePageAndClears) {
  const std::string translated = compile(1, "x = sin(a) * 2\r\ny == 2;");
  EXPECT_EQ(translated, "assign(x ,assign(sin(a) * 2\r\ny ,assign(, 2)));\r\n")
      << "the same text as without diagnostics";
  // Opened after the compile: the lines were stored without a page and appear at once, with no
  // message pumped. Each starts with the first line of the code in brackets, then line and column,
  // so 2:3 is the "==" after "y ".
  const std::uint32_t page = openPage(active);
  EXPECT_EQ(shown(page),
            "[x = sin(a) * 2] 2:1: warning: this statement runs on from the one before: a "
            "\";\" seems to be missing in front of it\r\n"
            "[x = sin(a) * 2] 2:3: warning: \"==\" is no operator here: the translator reads "
            "\"=\" as an assignment, so \"a == b\" assigns");

  // A compile while the page is open posts it a message; the page reads
  // the lines when its thread takes the message, never during the compile.
  compile(2, "b = (1;");
  EXPECT_EQ(shown(page).substr(0, 16), "[x = sin(a) * 2]");
  EXPECT_EQ(ui::pumpMessages(), 1u);
  // The newest compile comes first in the box. Column 5 of its code is the parenthesis left open.
  EXPECT_EQ(shown(page).substr(0, 24), "[b = (1;] 1:5: error: th") << shown(page);

  EXPECT_TRUE(ui::click(ui::control(page, 1010)));
  EXPECT_EQ(shown(page), "");
  ui::destroy(page);
  compile(3, "c == 1");
  EXPECT_EQ(ui::pumpMessages(), 0u) << "a page that is gone is told nothing";
  // The compile made while no page was open is still kept, and the next page shows it.
  EXPECT_EQ(shown(openPage(active)).substr(0, 9), "[c == 1] ");
}

TEST_F(ConfigPageDiagnostics, APassivePageShowsThemTooAndMovesThemWithItsSize) {
  const Effect passive = create();
  const std::uint32_t page = openPage(passive);
  compile(1, "d == 1");
  ui::pumpMessages();
  EXPECT_EQ(shown(page).substr(0, 9), "[d == 1] ");
  const winload::PixelRect before = item(page, 1009).rect;
  // This size moves the diagnostics down, where the smaller one in the earlier size test moves
  // them up: 143 + 420 - 145 - 344 = 74 pixels.
  ui::resize(page, 500, 420);
  EXPECT_EQ(item(page, 1009).rect.right, before.left + 500 - 9);
  EXPECT_GT(item(page, 1009).rect.top, before.top);
  EXPECT_EQ(shown(page).substr(0, 9), "[d == 1] ") << "a size change keeps the lines";
}

}  // namespace
}  // namespace quorvane::dll_testing
