// The compile hook as real 32-bit x86 code: a mock host whose compile entry
// begins with the host's own eight bytes loads the plug-in through its
// exports, creates and destroys instances through the factory and slot 0, and
// calls its compile entry the way the host's code does.
#include "host/plugin/compile_hook.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "host/dll/plugin_exports.h"
#include "host/interface/host_interface.h"
#include "host/plugin/compile_entry.h"
#include "host/plugin/platform.h"
#include "host/plugin/plugin_state.h"
#include "testing/mock_host/host_calls.h"
#include "testing/mock_host/mock_host_x86.h"
#include "testing/platform_standin/platform_standin.h"

// ---- Every free() of the plug-in's own code, counted by address ----
// The test program is linked with --wrap=free, so free() calls from the
// plug-in's code (which is linked in statically) arrive here first.
namespace {
std::mutex freesMutex;
std::vector<const void*> frees;

// Compares addresses only, so a block handed out again at the same address would add to the count.
// SetUp calls forgetFrees() to start each test from zero.
int timesFreed(const void* pointer) {
  std::lock_guard<std::mutex> lock(freesMutex);
  int count = 0;
  for (const void* freed : frees) count += freed == pointer ? 1 : 0;
  return count;
}
void forgetFrees() {
  std::lock_guard<std::mutex> lock(freesMutex);
  frees.clear();
}
}  // namespace

// With --wrap=free the linker sends calls of free to __wrap_free and binds __real_free to the
// library's own function.
extern "C" void __real_free(void* pointer);
extern "C" void __wrap_free(void* pointer) {
  // Freeing null does nothing and is not recorded, so timesFreed(nullptr) stays 0 for the null
  // code case.
  if (pointer != nullptr) {
    std::lock_guard<std::mutex> lock(freesMutex);
    // Recorded before the memory is given back: afterwards another thread could receive the same
    // address and free it first.
    frees.push_back(pointer);
  }
  __real_free(pointer);
}

// ---- What the mock host's compile function saw ----
namespace {

// The pointer serves only to tell buffers apart. A translated buffer is already freed when a test
// looks, so the text is copied while the host's function still runs.
struct SeenCompile {
  std::uint32_t context = 0;
  const char* pointer = nullptr;
  std::string text;
};

std::mutex seenMutex;
std::vector<SeenCompile> seen;
// When set, each compile waits (a bounded time) until this many compiles are
// inside the host's function at once.
std::atomic<int> compilesToMeet{0};
std::atomic<int> compilesInside{0};

// Ties each result to its context, so that a result returned to the wrong caller shows: 7 gives
// 0x5A5A0007, 100 gives 0x5A5A0064.
std::uint32_t resultFor(std::uint32_t context) { return context ^ 0x5A5A0000u; }

std::uint8_t* targetBytes() { return reinterpret_cast<std::uint8_t*>(mockHostCompile()); }

}  // namespace

// May run on two threads at once. The record is made under the lock, which is released before the
// wait below; holding it would keep out the very compile being waited for.
extern "C" int mockCompileBody(std::uint32_t context, const char* code) {
  {
    std::lock_guard<std::mutex> lock(seenMutex);
    seen.push_back({context, code, code == nullptr ? std::string("<null>") : std::string(code)});
  }
  if (compilesToMeet.load() > 0) {
    // Only counts up, so a compile that has already left still counts as met and the other one
    // does not wait for it in vain.
    compilesInside.fetch_add(1);
    // The deadline turns a second compile that never arrives into a failed expectation instead of
    // a hanging test.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (compilesInside.load() < compilesToMeet.load() &&
           std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::yield();
    }
  }
  return static_cast<int>(resultFor(context));
}

namespace quorvane {
namespace {

using testing::TempDir;

// What an unpatched entry begins with. The hook refuses a target that begins otherwise, which is
// why UnwritableEntry copies these bytes to get as far as the write.
const std::vector<std::uint8_t> restoreSequence = {0x83, 0xEC, 0x18, 0x53, 0x8B, 0x5C, 0x24, 0x20};

std::vector<std::uint8_t> bytesAt(const void* address) {
  const auto* bytes = static_cast<const std::uint8_t*>(address);
  return {bytes, bytes + 8};
}

platform::Protection protectionOf(const void* address) {
  platform::Protection protection = 0;
  // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot stand in a
  // function that returns one. After a failed query the result is whatever protection then holds.
  EXPECT_TRUE(platform::queryCodeProtection(address, 8, protection));
  return protection;
}

// Loads the plug-in in the host's order: fetch the factory, hand over the host's record, then
// create instances. The instances still alive are tracked, so that TearDown can end them and check
// that the host's code is back as it was.
class CompileHook : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::standin::reset();
    platform::standin::setModuleFileName(library.win32("quorvane.ape"));
    forgetFrees();
    seen.clear();
    compilesToMeet = 0;
    compilesInside = 0;
    protectionBefore = protectionOf(targetBytes());
    // A patch left behind by an earlier test stops this one here, before it could be taken for the
    // original state.
    ASSERT_EQ(bytesAt(targetBytes()), restoreSequence);

    // Slot 7 of the record holds the address of the host's compile entry as a 32-bit number.
    hostRecord[7] = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(mockHostCompile()));
    const char* name = nullptr;
    ASSERT_EQ(_AVS_APE_RetrFunc(reinterpret_cast<ModuleHandle>(0x10000000), &name, &factory), 1);
    // Must come before create(), since the first instance installs the hook through this record.
    // The plug-in reads the record at each install: tests change slot 7 afterwards and expect the
    // new entry to be used.
    _AVS_APE_SetExtInfo(nullptr, reinterpret_cast<HostExtInfo*>(hostRecord));
  }

  void TearDown() override {
    // Ending the last instance takes the hook out, so this precedes the byte checks and the reset.
    // It calls the slot directly because destroy() would erase from the list being walked.
    for (HostEffectBase* effect : alive) testing::slot::destroy(effect, freeMemoryFlag);
    EXPECT_EQ(bytesAt(targetBytes()), restoreSequence) << "the host's code is left as it was";
    EXPECT_EQ(protectionOf(targetBytes()), protectionBefore);
    pluginState().resetForTesting();
    pluginState().translationEnabled = 0;
    pluginState().translateFirstLevel = 0;
  }

  HostEffectBase* create() {
    HostEffectBase* effect = factory(nullptr);
    alive.push_back(effect);
    return effect;
  }

  void destroy(HostEffectBase* effect) {
    // Taken off the list first, so that TearDown does not destroy it a second time.
    std::erase(alive, effect);
    testing::slot::destroy(effect, freeMemoryFlag);
  }

  // The compile entry called as the host's code calls it.
  CheckedCall compile(std::uint32_t context, const char* code) {
    CheckedCall call{};
    call.target = reinterpret_cast<void*>(mockHostCompile());
    call.context = context;
    call.code = code;
    mock_checked_call(&call);
    return call;
  }

  // Checks what a caller relies on across the call: its result, ebx, esi, edi and ebp unchanged,
  // and the stack pointer where it was. The argument slots must also read as the caller left them,
  // so the code slot holds the caller's pointer even when the host compiled a translated buffer
  // instead.
  void expectCallerStateKept(const CheckedCall& call) {
    EXPECT_EQ(call.result, resultFor(call.context));
    EXPECT_EQ(call.ebx, canaryEbx);
    EXPECT_EQ(call.esi, canaryEsi);
    EXPECT_EQ(call.edi, canaryEdi);
    EXPECT_EQ(call.ebp, canaryEbp);
    EXPECT_EQ(call.espAfter, call.espBefore);
    EXPECT_EQ(call.contextSlot, call.context);
    EXPECT_EQ(call.codeSlot,
              static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(call.code)));
    EXPECT_EQ(call.furtherSlot, furtherArgument);
  }

  TempDir library;
  std::uint32_t hostRecord[8] = {};
  ComponentFactory factory = nullptr;
  std::vector<HostEffectBase*> alive;
  platform::Protection protectionBefore = 0;
};

TEST_F(CompileHook, PatchesWithTheFirstInstanceAndRestoresWithTheLast) {
  HostEffectBase* first = create();
  std::vector<std::uint8_t> patched = bytesAt(targetBytes());
  EXPECT_EQ(patched[0], 0xB8);  // mov eax, trampoline
  // Bytes 1 to 4 hold the trampoline's address, which differs between builds, and are not
  // compared. Five bytes of mov, two of call and one of nop fill the eight exactly.
  EXPECT_EQ((std::vector<std::uint8_t>{patched[5], patched[6], patched[7]}),
            (std::vector<std::uint8_t>{0xFF, 0xD0, 0x90}));  // call eax; nop
  // Writing needs the page made writable for a moment; the earlier protection must be back
  // afterwards.
  EXPECT_EQ(protectionOf(targetBytes()), protectionBefore);

  HostEffectBase* second = create();
  // The instance that installed the hook goes first, so the hook must depend on whether any
  // instance remains, not on its installer.
  destroy(first);
  EXPECT_EQ(bytesAt(targetBytes()), patched) << "an instance remains";
  destroy(second);
  EXPECT_EQ(bytesAt(targetBytes()), restoreSequence);
  EXPECT_EQ(protectionOf(targetBytes()), protectionBefore);
}

TEST_F(CompileHook, InstallingTwiceIsHarmless) {
  HostEffectBase* first = create();
  const std::vector<std::uint8_t> patched = bytesAt(targetBytes());
  destroy(first);
  EXPECT_EQ(bytesAt(targetBytes()), restoreSequence);

  HostEffectBase* again = create();
  HostEffectBase* passive = create();
  destroy(again);                    // the role falls free, the hook stays
  HostEffectBase* third = create();  // takes the role at construction: installs again
  // Equal to the bytes of the first round, so every install must write the same trampoline
  // address, and installing over its own patch must change nothing.
  EXPECT_EQ(bytesAt(targetBytes()), patched);
  destroy(passive);
  destroy(third);
}

TEST_F(CompileHook, TheHostCompilesTheTranslationAndItsResultReachesTheCaller) {
  create();
  pluginState().translationEnabled = 1;
  pluginState().translateFirstLevel = 1;
  const char* code = "x=1; y=2";

  const CheckedCall call = compile(7, code);

  expectCallerStateKept(call);
  // Exactly one entry: the hook must reach the host's function once, not compile both the original
  // and the translation.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].context, 7u);
  EXPECT_EQ(seen[0].text, "exec2(assign(x,1),assign(y,2));\r\n");
  EXPECT_NE(seen[0].pointer, code);
  EXPECT_EQ(timesFreed(seen[0].pointer), 1) << "the translated text is freed exactly once";
}

TEST_F(CompileHook, TheHostsOwnTextPassesThroughUnfreed) {
  create();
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
  // One instance serves all cases. Each reaches the host with the caller's own pointer, which the
  // hook must not free because the host owns it.
  for (const Case& c : cases) {
    seen.clear();
    pluginState().translationEnabled = c.translation;
    const CheckedCall call = compile(9, c.code);
    expectCallerStateKept(call);
    ASSERT_EQ(seen.size(), 1u) << c.name;
    EXPECT_EQ(seen[0].pointer, c.code) << c.name;
    EXPECT_EQ(timesFreed(c.code), 0) << c.name;
  }
}

TEST_F(CompileHook, AnEntryThatIsNotTheHostsIsLeftAlone) {
  // Points the record at a function with other first bytes, as an unknown host build would have.
  hostRecord[7] =
      static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&mock_other_function));
  const std::vector<std::uint8_t> before = bytesAt(reinterpret_cast<void*>(&mock_other_function));
  HostEffectBase* effect = create();
  EXPECT_EQ(bytesAt(reinterpret_cast<void*>(&mock_other_function)), before);
  // Called while the instance lives, to show the function still runs. The check after destroy()
  // then shows that removal writes nothing either.
  EXPECT_EQ(mock_other_function(1, "x"), 7);
  destroy(effect);
  EXPECT_EQ(bytesAt(reinterpret_cast<void*>(&mock_other_function)), before);
}

TEST_F(CompileHook, WithoutTheHostsRecordNothingIsPatched) {
  // Takes back the record that SetUp handed over, before the first instance looks for it.
  _AVS_APE_SetExtInfo(nullptr, nullptr);
  create();
  EXPECT_EQ(bytesAt(targetBytes()), restoreSequence);
}

// The host's eight bytes in a page that can be read and executed but never
// written: a read-only file mapped shared, as a host's image could be.
class UnwritableEntry {
 public:
  // Any step that fails leaves address_ null, which the test asserts against before using it.
  explicit UnwritableEntry(const TempDir& folder) {
    const std::string path = folder.path() + "/entry.bin";
    std::vector<std::uint8_t> page(4096, 0xCC);
    std::copy(restoreSequence.begin(), restoreSequence.end(), page.begin());
    testing::writeBytes(path, std::string(page.begin(), page.end()));
    // Opened read-only on purpose: a shared mapping of such a file cannot be made writable later,
    // while a private one could, through copy on write.
    const int file = ::open(path.c_str(), O_RDONLY);
    if (file < 0) return;
    // The mapping outlives the descriptor, which can be closed at once.
    void* mapped = ::mmap(nullptr, 4096, PROT_READ | PROT_EXEC, MAP_SHARED, file, 0);
    ::close(file);
    if (mapped != MAP_FAILED) address_ = mapped;
  }
  ~UnwritableEntry() {
    if (address_ != nullptr) ::munmap(address_, 4096);
  }
  void* address() const { return address_; }

 private:
  void* address_ = nullptr;
};

TEST_F(CompileHook, InstallAndRemoveSayWhatTheyDid) {
  // Changes slot 7 in place; the plug-in holds a pointer to this record and sees the new entry at
  // the next install.
  const auto entry = [&](const void* address) {
    hostRecord[7] = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address));
  };
  EXPECT_EQ(removeCompileHook(pluginState()), HookOutcome::NotInstalled);

  entry(targetBytes());
  // Installed without any instance, so no destructor will take it out; the test must remove it
  // itself before TearDown compares the bytes.
  EXPECT_EQ(installCompileHook(pluginState()), HookOutcome::Installed);
  EXPECT_EQ(installCompileHook(pluginState()), HookOutcome::AlreadyInstalled);
  EXPECT_EQ(removeCompileHook(pluginState()), HookOutcome::Removed);
  EXPECT_EQ(removeCompileHook(pluginState()), HookOutcome::NotInstalled);

  entry(reinterpret_cast<const void*>(&mock_other_function));
  EXPECT_EQ(installCompileHook(pluginState()), HookOutcome::ForeignBytes);

  // A record with a null entry counts as no record, just like a missing one.
  entry(nullptr);
  EXPECT_EQ(installCompileHook(pluginState()), HookOutcome::NoHostRecord);
  _AVS_APE_SetExtInfo(nullptr, nullptr);
  EXPECT_EQ(installCompileHook(pluginState()), HookOutcome::NoHostRecord);
  _AVS_APE_SetExtInfo(nullptr, reinterpret_cast<HostExtInfo*>(hostRecord));

  // An address in no mapping at all.
  void* gone = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(gone, MAP_FAILED);
  ::munmap(gone, 4096);
  // The page was mapped only to learn an address that nothing else uses; once unmapped, the query
  // must fail before a byte is read.
  entry(gone);
  EXPECT_EQ(installCompileHook(pluginState()), HookOutcome::NotReadable);

  // A target that cannot be written is not recorded: there is nothing to remove.
  const UnwritableEntry unwritable(library);
  ASSERT_NE(unwritable.address(), nullptr);
  entry(unwritable.address());
  EXPECT_EQ(installCompileHook(pluginState()), HookOutcome::NotWritable);
  // The write was refused before any byte changed, so the entry is whole and not half patched.
  EXPECT_EQ(bytesAt(unwritable.address()), restoreSequence);
  EXPECT_EQ(removeCompileHook(pluginState()), HookOutcome::NotInstalled);
}

TEST_F(CompileHook, APatchOverwrittenBySomeoneElseIsNotRestored) {
  HostEffectBase* effect = create();
  // Another patcher replaces ours while the hook is installed.
  std::vector<std::uint8_t> theirs = {0xE9, 1, 2, 3, 4, 0x90, 0x90, 0x90};
  platform::Protection previous = 0;
  ASSERT_TRUE(platform::makeCodeWritable(targetBytes(), 8, previous));
  std::copy(theirs.begin(), theirs.end(), targetBytes());
  platform::restoreCodeProtection(targetBytes(), 8, previous);

  // Removal compares the target with the hook's own patch first. Writing the original bytes here
  // would destroy the other patcher's jump.
  EXPECT_EQ(removeCompileHook(pluginState()), HookOutcome::ForeignBytes);
  EXPECT_EQ(bytesAt(targetBytes()), theirs);

  // Put the host's bytes back for the other tests, then let the instance go.
  ASSERT_TRUE(platform::makeCodeWritable(targetBytes(), 8, previous));
  // Done by hand because the hook has just declined to, and TearDown insists on these bytes.
  std::copy(restoreSequence.begin(), restoreSequence.end(), targetBytes());
  platform::restoreCodeProtection(targetBytes(), 8, previous);
  destroy(effect);
}

TEST_F(CompileHook, TwoThreadsInsideTheHostsCompileAtOnceReturnToTheirOwnCallers) {
  create();
  pluginState().translationEnabled = 1;
  // Holds each compile inside the host until the other has arrived, so both return addresses are
  // in use at once; a single shared place for them would send one thread back to the wrong caller.
  compilesToMeet = 2;
  std::uint32_t results[2] = {};
  const char* codes[2] = {"a=1", "b=2"};
  std::thread threads[2];
  for (int i = 0; i < 2; ++i) {
    // i is captured by value, since the loop changes it while the threads run. Each thread writes
    // only its own element of results, and join() comes before the reads, so no lock is needed.
    threads[i] = std::thread(
        [&, i] { results[i] = static_cast<std::uint32_t>(mockHostCompile()(100 + i, codes[i])); });
  }
  for (std::thread& thread : threads) thread.join();

  EXPECT_EQ(compilesInside.load(), 2) << "both compiles were inside the host at once";
  for (int i = 0; i < 2; ++i) EXPECT_EQ(results[i], resultFor(100 + i));
  ASSERT_EQ(seen.size(), 2u);
  // Which thread enters first is open, so each record is matched by its context. A thread that
  // meets the other's translation compiles the busy text, which is a valid outcome here.
  for (const SeenCompile& compile : seen) {
    EXPECT_TRUE(compile.text == (compile.context == 100 ? "a=1;\r\n" : "b=2;\r\n") ||
                compile.text == "error: translator busy")
        << compile.text;
    // Holds for the busy text too: it is handed out as a buffer of its own and freed like a
    // translation.
    EXPECT_EQ(timesFreed(compile.pointer), 1);
  }
}

TEST_F(CompileHook, ACompileThatMeetsARunningTranslationCompilesTheBusyText) {
  create();
  pluginState().translationEnabled = 1;
  // The first translation's #include is held by the stand-in, so it stays
  // inside the translator until the test lets it go on.
  testing::writeBytes(library.path() + "/held.txt", "x=1");
  pluginState().libraryDirectory.set(library.win32());
  // Set up before the thread starts, or the read could slip through before anything holds it.
  platform::standin::HeldRead hold(library.win32("held.txt"));

  std::uint32_t heldResult = 0;
  std::thread held([&] {
    heldResult = static_cast<std::uint32_t>(mockHostCompile()(1, "#include held.txt\r\ny=2"));
  });
  // From here on the first translation is known to be inside the translator, so the busy outcome
  // below does not depend on timing.
  ASSERT_TRUE(hold.waitUntilHeld());
  ASSERT_TRUE(pluginState().translatorBusy.test());

  const CheckedCall turnedAway = compile(2, "z=3");
  // Being turned away is no failure to the host: it compiles the error text and its result still
  // reaches the caller.
  expectCallerStateKept(turnedAway);

  hold.release();
  // Joined before heldResult and seen are read, as the thread writes both.
  held.join();

  EXPECT_EQ(heldResult, resultFor(1));
  ASSERT_EQ(seen.size(), 2u);
  // The order is fixed: context 2 compiles while context 1 is still held before its own call of
  // the host's function.
  EXPECT_EQ(seen[0].context, 2u);
  EXPECT_EQ(seen[0].text, "error: translator busy");
  EXPECT_EQ(seen[1].context, 1u);
  EXPECT_EQ(seen[1].text, "x=1;\r\ny=2;\r\n");
  for (const SeenCompile& compile : seen) EXPECT_EQ(timesFreed(compile.pointer), 1);
}

}  // namespace
}  // namespace quorvane
