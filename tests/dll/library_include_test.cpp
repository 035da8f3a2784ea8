// #include through the real DLL's own Win32 file reading, from the folder the
// DLL sits in (C:\Host\Plugins): only a regular file inside it is read, the
// name walked one component at a time and never through a link (a reparse
// point on Windows), wherever the link leads. A line that is not read
// vanishes, the settings page says why, and no handle of the walk stays
// open.
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include "host_compiles.h"
#include "plugin_fixture.h"
#include "winload/observed/holdings.h"
#include "winload/win32/ui.h"

namespace quorvane::dll_testing {
namespace {

using testing::writeBytes;
namespace ui = winload::ui;

// What the settings page gives as the reason a line vanished.
constexpr const char* noReason = "";
constexpr const char* missing = "no file";
constexpr const char* notAFile = "it is not a regular file";
constexpr const char* tooLarge = "it is larger than the bound on included files";
constexpr const char* link = "a link leads it out of the library directory";

struct Case {
  const char* name;
  const char* compiled;
  const char* reason;
};

class LibraryInclude : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    const Effect effect = create();
    setSwitches(effect, {.translation = 1});
    page = createConfigPage(effect, ui::createHostWindow());
    writeBytes(plugins("lib.txt"), "c=3;\r\nd=4;");
  }

  std::string plugins(const std::string& name) const {
    return hostPath("C:\\Host\\Plugins\\" + name);
  }

  // Each case compiled on its own: the text the host receives, the reason
  // on the page, and the handles held before and after.
  void expectIncluded(std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
      ui::click(ui::control(page, 1010));  // clears the diagnostics
      seenCompiles().clear();
      const std::size_t handlesBefore = winload::currentHoldings().handles;
      compileThroughHost(3, ("#include " + std::string(c.name) + "\r\ny=1").c_str());
      EXPECT_EQ(winload::currentHoldings().handles, handlesBefore) << c.name;
      ui::pumpMessages();
      ASSERT_EQ(seenCompiles().size(), 1u) << c.name;
      EXPECT_EQ(seenCompiles()[0].text, c.compiled) << c.name;
      const std::string shown = ui::inspect(ui::control(page, 1009)).text;
      if (*c.reason == '\0') {
        EXPECT_EQ(shown, "") << c.name;
      } else {
        EXPECT_NE(shown.find(c.reason), std::string::npos) << c.name << ": " << shown;
      }
    }
  }

  std::uint32_t page = 0;
};

constexpr const char* libIncluded = "c=3;\r\nd=4;\r\ny=1;\r\n";
constexpr const char* vanished = "y=1;\r\n";

TEST_F(LibraryInclude, ReadsOnlyRegularFilesInTheFolderAndItsSubfolders) {
  ASSERT_EQ(::mkdir(plugins("sub").c_str(), 0755), 0);
  writeBytes(plugins("sub/inner.txt"), "e=5;");
  writeBytes(plugins("big.txt"), std::string((1 << 20) + 1, 'x'));
  ASSERT_EQ(::mkdir(plugins("folder.txt").c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo(plugins("pipe.txt").c_str(), 0600), 0);
  expectIncluded({
      {"lib.txt", libIncluded, noReason},
      {"LIB.TXT", libIncluded, noReason},  // Windows ignores case
      {"sub\\inner.txt", "e=5;\r\ny=1;\r\n", noReason},
      {"sub/./inner.txt", "e=5;\r\ny=1;\r\n", noReason},
      {"lib.txt.", libIncluded, noReason},  // trailing dots and spaces dropped, as Windows does
      {"sub.\\inner.txt", "e=5;\r\ny=1;\r\n", noReason},
      {"big.txt", vanished, tooLarge},
      {"folder.txt", vanished, notAFile},
      {"sub", vanished, notAFile},
      {"pipe.txt", vanished, notAFile},
      {"missing.txt", vanished, missing},
      {"sub\\missing.txt", vanished, missing},
      {"lib.txt\\inner.txt", vanished, missing},  // a file is no folder
  });
}

// A link stands for a reparse point: refused wherever it leads, outside the
// folder or inside it, as a file or on the way.
TEST_F(LibraryInclude, RefusesEveryLinkOnTheWay) {
  ASSERT_EQ(::mkdir(hostPath("C:\\Outside").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(hostPath("C:\\Outside\\dir").c_str(), 0755), 0);
  writeBytes(hostPath("C:\\Outside\\secret.txt"), "s=9;");
  writeBytes(hostPath("C:\\Outside\\dir\\secret.txt"), "s=9;");
  ASSERT_EQ(::mkdir(plugins("sub").c_str(), 0755), 0);
  const std::pair<std::string, std::string> links[] = {
      {hostPath("C:\\Outside\\secret.txt"), "secret.txt"},
      {hostPath("C:\\Outside\\dir"), "outdir"},
      {"lib.txt", "alias.txt"},
      {"..", "sub/up"},
      {"nowhere.txt", "dangling.txt"},
  };
  for (const auto& [target, name] : links) {
    ASSERT_EQ(::symlink(target.c_str(), plugins(name).c_str()), 0) << name;
  }
  expectIncluded({
      {"secret.txt", vanished, link},
      {"outdir\\secret.txt", vanished, link},
      {"outdir", vanished, link},
      {"alias.txt", vanished, link},
      {"sub\\up\\lib.txt", vanished, link},
      {"dangling.txt", vanished, link},
      {"lib.txt", libIncluded, noReason},
  });
}

// A folder on the way swapped for a link to a folder outside and back, as
// fast as a thread can, while the DLL includes a file inside it again and
// again: each component is opened from its parent's held handle, so the
// swap can make the line vanish but never lead the include outside, at
// whatever moment of the walk it comes.
TEST_F(LibraryInclude, NoSwapOfAFolderOnTheWayLeadsOutside) {
  ASSERT_EQ(::mkdir(hostPath("C:\\Outside").c_str(), 0755), 0);
  writeBytes(hostPath("C:\\Outside\\inner.txt"), "s=9;");
  ASSERT_EQ(::mkdir(plugins("sub").c_str(), 0755), 0);
  writeBytes(plugins("sub/inner.txt"), "e=5;");
  const std::string sub = plugins("sub");
  const std::string away = plugins("sub-away");
  const std::string outside = hostPath("C:\\Outside");
  std::atomic<bool> stop{false};
  int swaps = 0;
  int failedSteps = 0;
  std::thread swapper([&] {
    while (!stop) {
      failedSteps += ::rename(sub.c_str(), away.c_str()) != 0;
      failedSteps += ::symlink(outside.c_str(), sub.c_str()) != 0;
      failedSteps += ::unlink(sub.c_str()) != 0;
      failedSteps += ::rename(away.c_str(), sub.c_str()) != 0;
      ++swaps;
    }
  });
  const std::size_t handlesBefore = winload::currentHoldings().handles;
  // The walk that opened each component by its full path was led outside
  // about once in 300 includes here: enough rounds that it never passes.
  constexpr int rounds = 3000;
  int inside = 0;
  int ledOutside = 0;
  for (int round = 0; round < rounds; ++round) {
    seenCompiles().clear();
    compileThroughHost(3, "#include sub\\inner.txt\r\ny=1");
    ui::pumpMessages();
    if (seenCompiles().size() != 1) continue;
    inside += seenCompiles()[0].text == "e=5;\r\ny=1;\r\n";
    ledOutside += seenCompiles()[0].text.find("s=9") != std::string::npos;
  }
  stop = true;
  swapper.join();
  EXPECT_EQ(ledOutside, 0) << "of " << rounds << " includes, " << inside << " read inside, in "
                           << swaps << " swaps";
  EXPECT_GT(inside, 0) << "the walk never got through: the test shows nothing";
  EXPECT_GT(swaps, 0);
  EXPECT_EQ(failedSteps, 0);
  EXPECT_EQ(winload::currentHoldings().handles, handlesBefore);
}

}  // namespace
}  // namespace quorvane::dll_testing
