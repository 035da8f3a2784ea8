// A translation held open on another thread: the #include of a named pipe
// blocks the stand-in's file read until a writer appears, and meanwhile the
// flag turns others away.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "host/compile_entry.h"
#include "host/shared_settings.h"
#include "host_fixture.h"
#include "temp_library.h"

namespace quorvane {
namespace {

using namespace std::chrono_literals;

// Polls `done` every millisecond for at most ten seconds.
template <typename Condition>
bool waitFor(Condition done) {
  for (int tries = 0; tries < 10000; ++tries) {
    if (done()) return true;
    std::this_thread::sleep_for(1ms);
  }
  return done();
}

std::string compiled(const char* code) { return testing::compiledText(1, code); }

TEST(BusyGuard, ATranslationHeldOpenTurnsAwayAnotherUntilItEnds) {
  globalCodeMap.clearAll();
  globalCodeMap.setEntry(1, "");
  translationEnabled = 1;
  const testing::TempLibrary library;
  libraryDirectory.set(library.path().string());
  const std::string pipe = (library.path() / "pipe.txt").string();
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::string included = "c=3;\r\nd=c*2;\r\n";
  library.write("file.txt", included);

  std::string held;
  std::thread holder([&] { held = compiled("a=1;\r\n#include pipe.txt\r\nb=2"); });

  EXPECT_TRUE(waitFor([] { return translatorBusy.test(); }));
  EXPECT_EQ(compiled("x=1"), "error: translator busy");
  EXPECT_TRUE(translatorBusy.test()) << "the flag belongs to the translation that holds it";

  // A writer can open the pipe without blocking only once the reader has.
  int writer = -1;
  EXPECT_TRUE(waitFor([&] { return (writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK)) >= 0; }));
  if (writer >= 0) {
    EXPECT_EQ(::write(writer, included.data(), included.size()),
              static_cast<ssize_t>(included.size()));
    ::close(writer);
  }
  holder.join();

  EXPECT_FALSE(translatorBusy.test());
  EXPECT_EQ(held, compiled("a=1;\r\n#include file.txt\r\nb=2"));
  EXPECT_NE(held.find("d=c*2;"), std::string::npos) << held;
  globalCodeMap.clearAll();
  libraryDirectory.set("");
  translationEnabled = 0;
}

}  // namespace
}  // namespace quorvane
