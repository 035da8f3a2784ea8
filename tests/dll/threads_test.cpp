// The real DLL on several threads, as the host may call it: compiles through
// the patched entry from two threads at once, a compile on a thread other
// than the one that loaded the DLL, and a thread that ends while the DLL
// stays loaded. Each thread becomes a Windows thread at its first call, so
// the DLL hears DLL_THREAD_ATTACH and DLL_THREAD_DETACH for it.
#include <condition_variable>
#include <mutex>
#include <thread>

#include "host_compiles.h"
#include "plugin_fixture.h"
#include "winload/loader/api_registry.h"
#include "winload/msvcrt/crt_heap.h"
#include "winload/observed/records.h"
#include "winload/win32/ui.h"

namespace quorvane::dll_testing {
namespace {

using testing::writeBytes;

class Threads : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    effect = create();
    setSwitches(effect, {.translation = 1, .firstLevel = 1});
  }

  // The caller's registers and stack as the host's code left them, and the
  // host's result.
  static void expectCallerStateKept(const CheckedCall& call) {
    EXPECT_EQ(call.result, resultFor(call.context));
    EXPECT_EQ(call.espAfter, call.espBefore);
    EXPECT_EQ(call.ebx, canaryEbx);
    EXPECT_EQ(call.esi, canaryEsi);
  }

  std::string compiled(std::uint32_t context) {
    for (const SeenCompile& seen : seenCompiles()) {
      if (seen.context == context) return seen.text;
    }
    return "<not compiled>";
  }

  Effect effect = 0;
};

// A translation in progress, read from its #include file, holds the busy
// flag: a compile on another thread meanwhile gets the busy text, and the
// first one's translation comes out whole.
TEST_F(Threads, ACompileWhileAnotherTranslatesGetsTheBusyText) {
  std::string big;
  while (big.size() < (256 << 10)) big += "a=1;\r\n";
  writeBytes(hostPath("C:\\Host\\Plugins\\big.txt"), big);
  const std::uint32_t& reads = winload::findApi("KERNEL32.dll", "ReadFile")->calls;
  const std::uint32_t readsBefore = reads;
  CheckedCall first{};
  std::thread translating([&] { first = compileThroughHost(1, "#include big.txt\r\nz=3"); });
  while (__atomic_load_n(&reads, __ATOMIC_ACQUIRE) == readsBefore) std::this_thread::yield();
  const CheckedCall second = compileThroughHost(2, "x=1");
  translating.join();

  expectCallerStateKept(first);
  expectCallerStateKept(second);
  EXPECT_EQ(compiled(2), "error: translator busy");
  compileThroughHost(3, "#include big.txt\r\nz=3");
  EXPECT_EQ(compiled(1), compiled(3)) << "the first translation is whole";
  EXPECT_NE(compiled(1).find("assign(z,3)"), std::string::npos);
}

// Two compiles in the hook at once: the first waits in the code logger's
// message box while the second passes through the patched entry. Each keeps
// its own return address, context and text.
TEST_F(Threads, TwoCompilesInTheHookAtOnceKeepTheirOwnFrames) {
  // A log directory that cannot be created: each compile shows the box.
  destroy(effect);
  writeBytes(iniPath(), "C:\\no\\parent");
  effect = create();
  setSwitches(effect, {.translation = 1, .logging = 1, .firstLevel = 1});
  std::mutex lock;
  std::condition_variable changed;
  bool boxOpen = false;
  bool secondDone = false;
  // The first box stays open until the second compile is through; the
  // second compile's own box is answered at once.
  winload::ui::setMessageBoxHandler([&](std::uint32_t) {
    std::unique_lock<std::mutex> hold(lock);
    if (boxOpen) return 1;  // IDOK
    boxOpen = true;
    changed.notify_all();
    changed.wait(hold, [&] { return secondDone; });
    return 1;
  });
  CheckedCall first{};
  std::thread boxed([&] { first = compileThroughHost(7, "a=1; b=2"); });
  {
    std::unique_lock<std::mutex> hold(lock);
    changed.wait(hold, [&] { return boxOpen; });
  }
  const CheckedCall second = compileThroughHost(8, "c=3; d=4");
  {
    const std::lock_guard<std::mutex> hold(lock);
    secondDone = true;
    changed.notify_all();
  }
  boxed.join();

  expectCallerStateKept(first);
  expectCallerStateKept(second);
  EXPECT_EQ(compiled(7), "exec2(assign(a,1),assign(b,2));\r\n");
  EXPECT_EQ(compiled(8), "exec2(assign(c,3),assign(d,4));\r\n");
  EXPECT_EQ(winload::shownMessageBoxes().size(), 2u);
}

// Many compiles from two threads: each gets its own translation or the busy
// text, never a mix, and every translated text is freed.
TEST_F(Threads, CompilesFromTwoThreadsAreNeitherLostNorTorn) {
  const std::size_t blocksBefore = winload::crt_heap::liveBlocks();
  const auto compileMany = [&](std::uint32_t firstContext, const char* code) {
    for (std::uint32_t i = 0; i < 20; ++i)
      expectCallerStateKept(compileThroughHost(firstContext + i, code));
  };
  std::thread other([&] { compileMany(100, "p=1; q=[2]"); });
  compileMany(200, "r=(s=3; t=4)");
  other.join();
  ASSERT_EQ(seenCompiles().size(), 40u) << "every compile reached the host";
  compileThroughHost(1, "p=1; q=[2]");
  compileThroughHost(2, "r=(s=3; t=4)");

  for (const SeenCompile& seen : seenCompiles()) {
    if (seen.context < 100) continue;
    const std::string expected = compiled(seen.context < 200 ? 1 : 2);
    EXPECT_TRUE(seen.text == expected || seen.text == "error: translator busy")
        << seen.context << ": " << seen.text;
  }
  EXPECT_EQ(winload::crt_heap::liveBlocks(), blocksBefore);
}

// A compile on a thread other than the loading one, which then ends while
// the DLL stays loaded: what the runtime made for that thread (its exception
// state, made when memory ran out during a compile) goes with it. The
// runtime's state for the whole load is made first, on this thread.
TEST_F(Threads, AThreadThatCompilesAndEndsLeavesNothingBehind) {
  const auto compileWithoutMemory = [&](std::uint32_t context) {
    winload::crt_heap::runOutOfMemoryAfter(0);
    compileThroughHost(context, "n=2");
    winload::crt_heap::failAllocations(false);
    compileThroughHost(context + 1, "o=3");
  };
  compileWithoutMemory(1);
  const winload::Holdings before = winload::currentHoldings();
  std::thread([&] {
    compileThroughHost(5, "m=1");
    compileWithoutMemory(6);
  }).join();
  EXPECT_EQ(compiled(5), "assign(m,1);\r\n");
  EXPECT_EQ(compiled(6), "error: translation failed");
  EXPECT_EQ(compiled(7), "assign(o,3);\r\n");
  EXPECT_EQ(winload::describe(winload::gainedSince(before, winload::currentHoldings())), "nothing");
}

}  // namespace
}  // namespace quorvane::dll_testing
