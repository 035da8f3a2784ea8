// A translation held open on another thread: the stand-in holds the read of
// its #include file, and meanwhile the flag turns others away.
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "host/plugin/compile_entry.h"
#include "host/plugin/plugin_state.h"
#include "testing/host_driver/host_fixture.h"
#include "testing/includes/temp_library.h"
#include "testing/platform_standin/platform_standin.h"

namespace quorvane {
namespace {

std::string compiled(const char* code) { return testing::compiledText(1, code); }

TEST(BusyGuard, ATranslationHeldOpenTurnsAwayAnotherUntilItEnds) {
  pluginState().resetForTesting();
  pluginState().globalCode.setEntry(1, "");
  pluginState().translationEnabled = 1;
  const testing::TempLibrary library;
  pluginState().libraryDirectory.set(library.path().string());
  library.write("held.txt", "c=3;\r\nd=c*2;\r\n");
  library.write("file.txt", "c=3;\r\nd=c*2;\r\n");

  // The hold has to be in place before the thread starts, or the read of held.txt could finish
  // before anything stops it.
  platform::standin::HeldRead hold(library.path().string() + "\\held.txt");
  std::string held;
  std::thread holder([&] { held = compiled("a=1;\r\n#include held.txt\r\nb=2"); });

  // Only once the read is held is it certain that the holder has taken the flag. Without this
  // wait, "x=1" below could be compiled first and not be turned away.
  EXPECT_TRUE(hold.waitUntilHeld());
  EXPECT_TRUE(pluginState().translatorBusy.test());
  EXPECT_EQ(compiled("x=1"), "error: translator busy");
  EXPECT_TRUE(pluginState().translatorBusy.test())
      << "the flag belongs to the translation that holds it";

  // The release comes before the join, since the holder cannot end while its read is held.
  hold.release();
  holder.join();

  EXPECT_FALSE(pluginState().translatorBusy.test());
  // After the join "held" can be read without a race. The file.txt has the same bytes as held.txt,
  // so equal texts show that the wait changed nothing and that the translator takes work again.
  EXPECT_EQ(held, compiled("a=1;\r\n#include file.txt\r\nb=2"));
  EXPECT_NE(held.find("d=c*2;"), std::string::npos) << held;
  pluginState().resetForTesting();
  pluginState().libraryDirectory.set("");
  pluginState().translationEnabled = 0;
}

}  // namespace
}  // namespace quorvane
