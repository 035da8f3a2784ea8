// Loading the real DLL: at two different bases, unloaded and loaded again in
// one process, its TLS callbacks and entry point run on attach and detach,
// and files that are not a DLL the loader can map, or that import what it
// does not implement, refused with the reason.
#include <sys/mman.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "host_compiles.h"
#include "plugin_fixture.h"
#include "winload/loader/api_registry.h"
#include "winload/loader/load_error.h"
#include "winload/loader/loader.h"
#include "winload/loader/module_list.h"
#include "winload/msvcrt/crt_heap.h"
#include "winload/win32/load_library.h"
#include "winload/win32/ui.h"
#include "winload/win32/windows_paths.h"

namespace quorvane::dll_testing {
namespace {

using testing::fileBytes;

// Reads the registry's own counter, so two readings can be compared across an unload. The lookup's
// result is used unchecked, so the name must be one the registry holds.
std::uint32_t callsOf(const char* dll, const char* name) {
  return winload::findApi(dll, name)->calls;
}

class Loading : public PluginTest {
 protected:
  // An instance, its page, a translated compile and the record: the DLL works.
  void expectTheDllWorks() {
    // Walks through the DLL's main duties in turn: the shared switches, a compile, the settings
    // page and the instance's end. Callers repeat it after each load.
    const Effect effect = create();
    ASSERT_NE(effect, 0u);
    setSwitches(effect, {.translation = 1, .firstLevel = 1, .globalCode = "g=1"});
    // The list keeps compiles from earlier calls, and this helper runs several times in one test;
    // clearing it makes the expected size of 1 count this compile alone.
    seenCompiles().clear();
    compileThroughHost(3, "x=2");
    ASSERT_EQ(seenCompiles().size(), 1u);
    // The global code g=1 comes first and the compiled code x=2 after it, so this one string shows
    // that both the translation and the global code took effect.
    EXPECT_EQ(seenCompiles()[0].text, "exec2(assign(g,1),assign(x,2));\r\n");
    const std::uint32_t page = createConfigPage(effect, winload::ui::createHostWindow());
    EXPECT_EQ(winload::ui::inspect(winload::ui::control(page, 1002)).text, "1.25.00");
    EXPECT_EQ(winload::ui::inspect(winload::ui::control(page, 1007)).text, "g=1");
    winload::ui::destroy(page);
    destroy(effect);
  }

  std::vector<char> dllBytes() {
    // Binary mode keeps each byte as it is, which matters because the tests patch the result at
    // fixed offsets. The empty braces further down are the end-of-stream iterator.
    std::ifstream in(pluginDll(), std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
  }

  // The loader's reason for refusing these bytes, or "loaded".
  std::string refusal(const std::vector<char>& bytes) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the loader opens the file. Each call replaces the previous contents of bad.ape.
    std::ofstream(hostPath("C:\\Host\\Plugins\\bad.ape"), std::ios::binary)
        .write(bytes.data(), bytes.size());
    try {
      // An image that does load is freed at once, so it does not stay behind for the next case.
      // Only a LoadError becomes a reason; another exception still fails the test.
      winload::freeLibrary(winload::loadLibrary("C:\\Host\\Plugins\\bad.ape"));
      return "loaded";
    } catch (const winload::LoadError& error) {
      return error.what();
    }
  }
};

TEST_F(Loading, WorksAtTwoBasesOtherThanItsPreferredOne) {
  EXPECT_NE(module, 0x617C0000u) << "never at the preferred base";
  expectTheDllWorks();
  // Both bases are multiples of 64 KiB, as the preferred base is, so relocation changes only the
  // upper half of an address. The second also has nonzero low digits in that half, which a base as
  // round as 0x50000000 would not exercise.
  for (const std::uint32_t base : {0x50000000u, 0x58370000u}) {
    unload();
    load(base);
    // Stops here if the image landed elsewhere, since the checks that follow would then say
    // nothing about this base.
    ASSERT_EQ(module, base);
    expectTheDllWorks();
  }
}

// Separates what lives in the DLL's memory, which must be gone after a reload, from what it wrote
// to its ini file, which must come back.
TEST_F(Loading, LoadedAgainItStartsAfresh) {
  const Effect first = create();
  setSwitches(first, {.translation = 1, .logging = 1, .globalCode = "old=1"});
  const std::uint32_t page = createConfigPage(first, winload::ui::createHostWindow());
  winload::ui::typeText(winload::ui::control(page, 1008), "C:\\kept");
  winload::ui::destroy(page);
  unload();
  // The ini holds the typed path and nothing else, not even a line end, so the whole file is
  // compared.
  EXPECT_EQ(fileBytes(iniPath()), "C:\\kept");

  load();
  const Effect again = create();
  // The switches are read back through a saved record, which shows what the DLL holds before this
  // test sets any of them again.
  const Record fresh = recordOf(saveSettings(again));
  EXPECT_EQ(fresh.translation, 0);
  EXPECT_EQ(fresh.logging, 0);
  EXPECT_EQ(fresh.globalCode, "");
  const std::uint32_t secondPage = createConfigPage(again, winload::ui::createHostWindow());
  EXPECT_EQ(winload::ui::inspect(winload::ui::control(secondPage, 1008)).text, "C:\\kept")
      << "read from the ini";
  winload::ui::destroy(secondPage);
  // One more unload and load, this time after a page was opened and closed, shows that a third
  // copy still works fully.
  unload();
  load();
  expectTheDllWorks();
}

TEST_F(Loading, TlsCallbacksAndEntryPointRunOnAttachAndDetach) {
  // The runtime's TLS callback initialises the critical section of its
  // thread-key list on attach and deletes it on detach, as the plug-in's
  // state does its lock; the entry point runs the C++ initializers through
  // _initterm.
  const std::uint32_t initialised = callsOf("KERNEL32.dll", "InitializeCriticalSection");
  const std::uint32_t deleted = callsOf("KERNEL32.dll", "DeleteCriticalSection");
  const std::uint32_t initterms = callsOf("msvcrt.dll", "_initterm");
  unload();
  // Two deletions are expected: one for the runtime's thread-key list and one for the plug-in's
  // own lock. The load below must match them with two initialisations.
  EXPECT_EQ(callsOf("KERNEL32.dll", "DeleteCriticalSection"), deleted + 2);
  load();
  EXPECT_EQ(callsOf("KERNEL32.dll", "InitializeCriticalSection"), initialised + 2);
  // Only growth is checked, because the number of initializer tables the entry point runs is no
  // concern of this test.
  EXPECT_GT(callsOf("msvcrt.dll", "_initterm"), initterms);
}

TEST_F(Loading, RefusesWhatIsNotAMovableI386Dll) {
  const std::vector<char> good = dllBytes();
  // The four bytes at 0x3C of the MZ header give the file offset of the PE signature; the offsets
  // below are counted from it.
  std::int32_t pe = 0;
  std::memcpy(&pe, &good[0x3C], 4);
  // Works on a copy, so each case differs from a loadable file in one place only and the refusal
  // can be put down to that change. The offset plus the new bytes must stay within the file.
  const auto patched = [&](std::size_t offset, std::vector<unsigned char> bytes) {
    std::vector<char> copy = good;
    std::memcpy(&copy[offset], bytes.data(), bytes.size());
    return copy;
  };
  // Four bytes of signature, then 18 bytes into the COFF file header, where the two-byte
  // Characteristics field lies.
  const std::size_t characteristics = static_cast<std::size_t>(pe) + 4 + 18;
  // Each byte goes through unsigned char first: a plain char of 0x80 or more could be negative,
  // and its sign bits would spill into the other byte when combined.
  const std::uint16_t flags =
      static_cast<std::uint16_t>(static_cast<unsigned char>(good[characteristics]) |
                                 static_cast<unsigned char>(good[characteristics + 1]) << 8);
  // Writes the low byte first, as the file stores it: 0x2102 would become 02 21.
  const auto withFlags = [&](std::uint16_t value) {
    return patched(characteristics,
                   {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8)});
  };
  // The byte pairs are little-endian, so 0x64, 0x86 reads as machine 0x8664. The machine field
  // follows the 4-byte signature, and the optional header starts 24 bytes in, after the signature
  // and the 20-byte file header. Flag 0x2000 marks a DLL and 0x0001 stripped relocations. The last
  // case keeps 40 bytes, fewer than the 64 of an MZ header.
  const std::pair<std::vector<char>, std::string> cases[] = {
      {patched(0, {'X', 'Y'}), "not an MZ executable"},
      {patched(static_cast<std::size_t>(pe), {'N', 'E'}), "no PE signature"},
      {patched(static_cast<std::size_t>(pe) + 4, {0x64, 0x86}),
       "machine 0x8664 is not i386 (0x14C)"},
      {patched(static_cast<std::size_t>(pe) + 24, {0x0B, 0x02}),
       "optional header magic 0x20B is not PE32 (0x10B)"},
      {withFlags(flags & ~0x2000), "not a DLL (an executable program)"},
      {withFlags(flags | 0x0001),
       "its base relocations are stripped, so it cannot be moved from its preferred base"},
      {std::vector<char>(good.begin(), good.begin() + 40), "too short for an MZ header"},
  };
  for (const auto& [bytes, reason] : cases) EXPECT_EQ(refusal(bytes), reason);
  // The control case: the same path and the same way of writing, with unpatched bytes, must load.
  // Otherwise the refusals above could have another cause.
  EXPECT_EQ(refusal(good), "loaded");
}

TEST_F(Loading, AnImportWithoutAnImplementationFailsTheLoadByName) {
  std::vector<char> bytes = dllBytes();
  // sizeof counts the terminating zero, so the search matches the complete name and not a longer
  // one that begins with it. "MessageBox" is ten letters, so index 10 is the final A; replacing it
  // keeps the length and every offset in the file.
  const std::string name("MessageBoxA", sizeof "MessageBoxA");
  const auto found = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
  ASSERT_NE(found, bytes.end());
  *(found + 10) = 'W';
  EXPECT_EQ(refusal(bytes),
            "bad.ape imports USER32.dll!MessageBoxW, which the loader does not implement");
}

// GetProcAddress binary-searches the export names, which the linker sorts:
// names out of order are lost, as on Windows.
TEST_F(Loading, ExportsAreFoundByABinarySearchOfTheSortedNames) {
  const winload::MappedImage& image = *winload::moduleByHandle(module)->image;
  const winload::pe::DataDirectory& table = image.directory(winload::pe::exportDirectory);
  const auto* exports = image.at<const winload::pe::ExportDirectory>(table.rva);
  // The outcome below depends on there being two names. Swapped, they stand as SetExtInfo,
  // RetrFunc. The search meets index 1 first: RetrFunc is found there, while SetExtInfo sorts
  // after it, so the search moves up and never looks at index 0.
  ASSERT_EQ(exports->numberOfNames, 2u);
  auto* names = image.at<std::uint32_t>(exports->addressOfNames);
  auto* ordinals = image.at<std::uint16_t>(exports->addressOfNameOrdinals);
  // The tables are in the mapped image, where writing may not be permitted, so their pages are
  // made writable first. Masking with 0xFFF rounds down to the page start that mprotect requires.
  for (const void* table : {static_cast<const void*>(names), static_cast<const void*>(ordinals)}) {
    const std::uint32_t page = winload::addressOf(table) & ~0xFFFu;
    ASSERT_EQ(mprotect(winload::pointerAt<void>(page), 0x1000, PROT_READ | PROT_WRITE), 0);
  }
  // Names and ordinals are parallel arrays and are swapped together, so each name still leads to
  // its own function and only the sort order is broken.
  std::swap(names[0], names[1]);
  std::swap(ordinals[0], ordinals[1]);
  const std::uint32_t retrFunc = winload::procAddress(module, "_AVS_APE_RetrFunc");
  const std::uint32_t setExtInfo = winload::procAddress(module, "_AVS_APE_SetExtInfo");
  // The order is restored before the results are checked, so a failed expectation cannot leave the
  // module with a broken table.
  std::swap(names[0], names[1]);
  std::swap(ordinals[0], ordinals[1]);
  EXPECT_NE(retrFunc, 0u) << "the middle name is still met";
  EXPECT_EQ(setExtInfo, 0u) << "the search goes the wrong way past the other";
  EXPECT_NE(winload::procAddress(module, "_AVS_APE_SetExtInfo"), 0u) << "sorted again";
}

// A plain TEST without the fixture, so this case does not need the DLL. It sets the drive root
// itself, to a host directory that is not there.
TEST(LoadingWithoutTheDll, AMissingFileIsReported) {
  winload::paths::setDriveRoot("/nonexistent-drive");
  try {
    winload::loadLibrary("C:\\Host\\Plugins\\quorvane.ape");
    // Reached only if no exception came; without it, a load that wrongly succeeded would pass
    // unnoticed.
    FAIL() << "loaded a file that does not exist";
  } catch (const winload::LoadError& error) {
    // Searches for a part of the message, so further detail in it does not break the test.
    EXPECT_NE(std::string(error.what()).find("cannot read C:\\Host\\Plugins\\quorvane.ape"),
              std::string::npos);
  }
}

}  // namespace
}  // namespace quorvane::dll_testing
