// The real DLL's compile hook on the mock host's compile entry (the host's
// eight bytes at the start of an executable page): the translated text
// reaches the host's function, the caller finds its registers and stack as
// it left them, each translated text is freed once, removal restores the
// bytes and the page's protection, and a foreign prologue is left alone.
#include <sys/mman.h>

#include <cstring>

#include "host_compiles.h"
#include "plugin_fixture.h"
#include "winload/loader/machine_call.h"
#include "winload/msvcrt/crt_heap.h"
#include "winload/observed/records.h"
#include "winload/win32/memory_regions.h"
#include "winload/win32/ui.h"

namespace quorvane::dll_testing {
namespace {

// The protection VirtualQuery reports for the page that holds `address`.
std::uint32_t protectionAt(const void* address) {
  for (const winload::HostMapping& mapping : winload::hostMappings()) {
    if (winload::addressOf(address) >= mapping.start && winload::addressOf(address) < mapping.end) {
      return winload::pageProtectionOf(mapping.protection);
    }
  }
  return 0;
}

void expectCallerStateKept(const CheckedCall& call) {
  EXPECT_EQ(call.result, resultFor(call.context));
  EXPECT_EQ(call.ebx, canaryEbx);
  EXPECT_EQ(call.esi, canaryEsi);
  EXPECT_EQ(call.edi, canaryEdi);
  EXPECT_EQ(call.ebp, canaryEbp);
  EXPECT_EQ(call.espAfter, call.espBefore);
  EXPECT_EQ(call.contextSlot, call.context);
  EXPECT_EQ(call.codeSlot, winload::addressOf(call.code));
  EXPECT_EQ(call.furtherSlot, furtherArgument);
}

class CompileHook : public PluginTest {
 protected:
  const void* entry() const { return reinterpret_cast<const void*>(mockHostCompile()); }
};

TEST_F(CompileHook, PatchesWithTheFirstInstanceAndRestoresWithTheLast) {
  const std::uint32_t protectionBefore = protectionAt(entry());
  ASSERT_EQ(protectionBefore, winload::page::executeRead);
  const Effect first = create();
  const std::vector<std::uint8_t> patched = compileEntryBytes();
  EXPECT_EQ(patched[0], 0xB8) << "mov eax, trampoline";
  std::uint32_t trampoline = 0;
  std::memcpy(&trampoline, &patched[1], 4);
  EXPECT_TRUE(trampoline >= module && trampoline < module + 0x100000)
      << "the trampoline lies in the DLL";
  EXPECT_EQ((std::vector<std::uint8_t>(patched.begin() + 5, patched.end())),
            (std::vector<std::uint8_t>{0xFF, 0xD0, 0x90}))
      << "call eax; nop";
  EXPECT_EQ(protectionAt(entry()), protectionBefore);
  ASSERT_FALSE(winload::instructionCacheFlushes().empty());
  EXPECT_EQ(winload::instructionCacheFlushes().back().address, winload::addressOf(entry()));
  EXPECT_EQ(winload::instructionCacheFlushes().back().size, 8u);

  const Effect second = create();
  destroy(first);
  EXPECT_EQ(compileEntryBytes(), patched) << "an instance remains";
  destroy(second);
  EXPECT_EQ(compileEntryBytes(), hostEntryBytes);
  EXPECT_EQ(protectionAt(entry()), protectionBefore);
}

TEST_F(CompileHook, TheHostCompilesTheTranslationAndItsCallerSeesNothingElse) {
  const Effect effect = create();
  setSwitches(effect, {.translation = 1, .firstLevel = 1});
  const char* code = "x=1; y=2";

  const CheckedCall call = compileThroughHost(7, code);

  expectCallerStateKept(call);
  ASSERT_EQ(seenCompiles().size(), 1u);
  EXPECT_EQ(seenCompiles()[0].context, 7u);
  EXPECT_EQ(seenCompiles()[0].text, "exec2(assign(x,1),assign(y,2));\r\n");
  EXPECT_NE(seenCompiles()[0].pointer, code);
  ASSERT_NE(seenCompiles()[0].block, 0u) << "the text is a block of the DLL's heap";
  EXPECT_TRUE(winload::crt_heap::isFreed(seenCompiles()[0].block))
      << "freed after the host's compile returned";
  // A second free would have been recorded as a fault.
}

TEST_F(CompileHook, TheHostsOwnTextPassesThroughUnfreed) {
  const Effect effect = create();
  struct Case {
    const char* name;
    int translation;
    const char* code;
  };
  const Case cases[] = {
      {"//$notrans", 1, "//$notrans\r\nx=1; y=2"},
      {"translation off", 0, "x=1; y=2"},
      {"null code", 1, nullptr},
  };
  for (const Case& c : cases) {
    seenCompiles().clear();
    setSwitches(effect, {.translation = c.translation, .firstLevel = 1});
    const CheckedCall call = compileThroughHost(9, c.code);
    expectCallerStateKept(call);
    ASSERT_EQ(seenCompiles().size(), 1u) << c.name;
    EXPECT_EQ(seenCompiles()[0].pointer, c.code) << c.name;
    // Freeing the host's text would have been recorded as a fault.
  }
}

TEST_F(CompileHook, ManyCompilesLeaveNoTextBehind) {
  const Effect effect = create();
  setSwitches(effect, {.translation = 1, .firstLevel = 1});
  const char* code = "a=1; b=[2]; c=(d=3; e=4)";
  compileThroughHost(1, code);
  const std::size_t blocksBefore = winload::crt_heap::liveBlocks();
  for (int i = 0; i < 50; ++i) compileThroughHost(static_cast<std::uint32_t>(i), code);
  EXPECT_EQ(winload::crt_heap::liveBlocks(), blocksBefore);
  EXPECT_EQ(seenCompiles().back().text, seenCompiles().front().text);
}

// Memory that runs out at any one allocation of a compile, and stays out
// until something is freed: the caller is returned to as always, the host
// compiles a text it translates or rejects, and after the next compile, whole
// again, no more blocks are allocated than before.
TEST_F(CompileHook, MemoryRunningOutDuringACompileIsSurvived) {
  const Effect effect = create();
  setSwitches(effect, {.translation = 1, .firstLevel = 1});
  const char* code = "x = 1; if(a, b = c = 2; megabuf[i] = 3, f(g(h(1;2))))";
  const auto compileWithMemoryFor = [&](std::uint32_t allowed) {
    seenCompiles().clear();
    winload::crt_heap::runOutOfMemoryAfter(allowed);
    const CheckedCall call = compileThroughHost(2, code);
    winload::crt_heap::failAllocations(false);
    expectCallerStateKept(call);
    EXPECT_EQ(seenCompiles().size(), 1u) << allowed;
    return seenCompiles().empty() ? std::string() : seenCompiles()[0].text;
  };
  const auto compileWhole = [&] {
    seenCompiles().clear();
    compileThroughHost(1, code);
    return seenCompiles().back().text;
  };
  // The diagnostics the compiles leave for the settings page are kept on
  // purpose (a bounded list); the page's button clears them.
  const std::uint32_t page = createConfigPage(effect, winload::ui::createHostWindow());
  const auto clearDiagnostics = [&] {
    EXPECT_TRUE(winload::ui::click(winload::ui::control(page, 1010)));
  };
  // The first exception thrown on a thread sets up the runtime's state for
  // it, which it keeps.
  compileWithMemoryFor(0);
  const std::string expected = compileWhole();
  clearDiagnostics();
  const std::size_t blocksBefore = winload::crt_heap::liveBlocks();
  const std::uint32_t madeBefore = winload::crt_heap::allocationsMade();
  compileWhole();
  const std::uint32_t needed = winload::crt_heap::allocationsMade() - madeBefore;
  ASSERT_GT(needed, 10u);

  for (std::uint32_t allowed = 0; allowed < needed; ++allowed) {
    const std::string text = compileWithMemoryFor(allowed);
    EXPECT_TRUE(text == expected || text == "error: translation failed" || text == code)
        << "after " << allowed << " allocations: " << text;
    EXPECT_EQ(compileWhole(), expected) << allowed;
    clearDiagnostics();
    EXPECT_EQ(winload::crt_heap::liveBlocks(), blocksBefore) << allowed;
  }
}

TEST_F(CompileHook, AForeignPrologueIsLeftAlone) {
  // push ebp; mov ebp, esp; push ebx; push esi; mov eax, 7; pop esi; pop ebx; pop ebp; ret
  const std::uint8_t foreign[] = {0x55, 0x89, 0xE5, 0x53, 0x56, 0xB8, 0x07,
                                  0x00, 0x00, 0x00, 0x5E, 0x5B, 0x5D, 0xC3};
  void* page = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(page, MAP_FAILED);
  std::memcpy(page, foreign, sizeof foreign);
  mprotect(page, 4096, PROT_READ | PROT_EXEC);
  unload();
  hostRecord[7] = winload::addressOf(page);
  load();
  winload::clearRecords();

  const Effect effect = create();
  EXPECT_EQ(std::memcmp(page, foreign, sizeof foreign), 0);
  EXPECT_EQ(protectionAt(page), winload::page::executeRead);
  EXPECT_TRUE(winload::instructionCacheFlushes().empty()) << "nothing was written";
  EXPECT_EQ(winload::callCdecl("the foreign function", winload::addressOf(page), {1, 0}), 7u);
  destroy(effect);
  EXPECT_EQ(std::memcmp(page, foreign, sizeof foreign), 0);
  munmap(page, 4096);
}

}  // namespace
}  // namespace quorvane::dll_testing
