// The loader's own implementations of the imports the plug-in's behaviour
// rests on, called as the DLL calls them (through the same machine-code
// calls, so their conventions are checked too): Windows' return values and
// last errors, msvcrt's text and binary modes, Windows paths.
#include <sys/mman.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "plugin_fixture.h"
#include "testing/mock_host/host_calls.h"
#include "winload/loader/api_registry.h"
#include "winload/loader/machine_call.h"
#include "winload/msvcrt/crt_errno.h"
#include "winload/observed/faults.h"
#include "winload/win32/last_error.h"
#include "winload/win32/windows_paths.h"

namespace quorvane::dll_testing {
namespace {

using testing::fileBytes;
using testing::writeBytes;

std::uint32_t api(const char* dll, const char* name) {
  const winload::ApiEntry* entry = winload::findApi(dll, name);
  return entry == nullptr ? 0 : winload::addressOf(entry->address);
}
std::uint32_t kernel32(const char* name, std::initializer_list<std::uint32_t> arguments) {
  return winload::callStdcall(name, api("KERNEL32.dll", name), arguments);
}
std::uint32_t msvcrt(const char* name, std::initializer_list<std::uint32_t> arguments) {
  return winload::callCdecl(name, api("msvcrt.dll", name), arguments);
}
std::uint32_t text(const char* value) { return winload::addressOf(value); }

class Win32Semantics : public ::testing::Test {
 protected:
  void SetUp() override {
    registerWindowsModules();
    winload::paths::setDriveRoot(drive.path());
    winload::paths::setCurrentDirectory("C:\\");
    std::filesystem::create_directory(drive.path() + "/Data");
  }
  void TearDown() override { EXPECT_TRUE(winload::recordedFaults().empty()); }

  // The bytes fread gives back for a file opened with `mode`.
  std::string readThrough(const char* path, const char* mode) {
    const std::uint32_t file = msvcrt("fopen", {text(path), text(mode)});
    if (file == 0) return "<not opened>";
    char buffer[64] = {};
    const std::uint32_t got = msvcrt("fread", {winload::addressOf(buffer), 1, sizeof buffer, file});
    msvcrt("fclose", {file});
    return std::string(buffer, got);
  }

  testing::TempDir drive;
};

TEST_F(Win32Semantics, StreamsTranslateLineEndsInTextModeOnly) {
  writeBytes(drive.path() + "/Data/in.txt",
             "x\r\ny\rz\r\n\x1a"
             "after");
  EXPECT_EQ(readThrough("C:\\Data\\in.txt", "r"), "x\ny\rz\n")
      << "CR LF to LF; Ctrl-Z ends the file";
  EXPECT_EQ(readThrough("C:\\Data\\in.txt", "rb"),
            "x\r\ny\rz\r\n\x1a"
            "after");

  for (const auto& [mode, expected] : {std::pair{"w", "a\r\nb"}, std::pair{"wb", "a\nb"}}) {
    const std::uint32_t file = msvcrt("fopen", {text("C:/Data/out.txt"), text(mode)});
    ASSERT_NE(file, 0u);
    EXPECT_EQ(msvcrt("fwrite", {text("a\nb"), 1, 3, file}), 3u) << "items of the caller's bytes";
    msvcrt("fclose", {file});
    EXPECT_EQ(fileBytes(drive.path() + "/Data/out.txt"), expected) << mode;
  }
}

TEST_F(Win32Semantics, FopenRefusesFoldersMissingFilesAndBadModes) {
  const std::pair<const char*, const char*> cases[] = {{"C:\\Data", "rb"},
                                                       {"C:\\Data\\missing.txt", "r"},
                                                       {"D:\\elsewhere.txt", "w"},
                                                       {"C:\\Data\\x", "q"}};
  for (const auto& [path, mode] : cases) {
    EXPECT_EQ(msvcrt("fopen", {text(path), text(mode)}), 0u) << path << " " << mode;
  }
  msvcrt("fopen", {text("C:\\Data"), text("rb")});
  EXPECT_EQ(winload::crtErrno(), 13) << "EACCES for a folder, as on Windows";
}

TEST_F(Win32Semantics, PathsMatchNamesWithoutRegardToCase) {
  writeBytes(drive.path() + "/Data/Mixed.INI", "m");
  EXPECT_EQ(readThrough("c:\\DATA\\mixed.ini", "rb"), "m");
  EXPECT_EQ(readThrough("\\data\\.\\sub\\..\\MIXED.ini", "rb"), "m");
  EXPECT_EQ(readThrough("Data/mixed.ini", "rb"), "m") << "relative to the current directory";
}

TEST_F(Win32Semantics, CreateDirectoryAReportsWhyItFailed) {
  const std::pair<const char*, winload::DWORD> cases[] = {
      {"C:\\Data", winload::error::alreadyExists},
      {"C:\\No\\Parent", winload::error::pathNotFound},
      {"C:\\Da|ta", winload::error::invalidName},
  };
  for (const auto& [path, error] : cases) {
    winload::setLastError(0);
    EXPECT_EQ(kernel32("CreateDirectoryA", {text(path), 0}), 0u) << path;
    EXPECT_EQ(winload::lastError(), error) << path;
  }
  EXPECT_EQ(kernel32("CreateDirectoryA", {text("C:\\data\\New"), 0}), 1u);
  EXPECT_TRUE(std::filesystem::is_directory(drive.path() + "/Data/New"));
}

TEST_F(Win32Semantics, GetModuleFileNameACutsTooLongANameAsWindowsDoes) {
  char buffer[8];
  std::memset(buffer, '#', sizeof buffer);
  winload::setLastError(0);
  EXPECT_EQ(kernel32("GetModuleFileNameA", {0, winload::addressOf(buffer), 8}), 8u);
  EXPECT_STREQ(buffer, "C:\\Host");
  EXPECT_EQ(winload::lastError(), winload::error::insufficientBuffer);

  char whole[64];
  EXPECT_EQ(kernel32("GetModuleFileNameA", {0, winload::addressOf(whole), sizeof whole}), 16u);
  EXPECT_STREQ(whole, "C:\\Host\\host.exe");
  EXPECT_EQ(kernel32("GetModuleFileNameA", {0x1234, winload::addressOf(whole), sizeof whole}), 0u);
  EXPECT_EQ(winload::lastError(), winload::error::modNotFound);
}

TEST_F(Win32Semantics, VirtualProtectAndVirtualQuerySeeTheRealPages) {
  // Three pages between two inaccessible ones, so that no neighbour shares
  // their protection.
  void* fenced = mmap(nullptr, 0x5000, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(fenced, MAP_FAILED);
  const std::uint32_t base = winload::addressOf(fenced) + 0x1000;
  mprotect(winload::pointerAt<void>(base), 0x3000, PROT_READ | PROT_EXEC);
  std::uint32_t info[7] = {};  // MEMORY_BASIC_INFORMATION
  EXPECT_EQ(kernel32("VirtualQuery", {base + 0x1010, winload::addressOf(info), sizeof info}), 28u);
  EXPECT_EQ(info[0], base + 0x1000) << "BaseAddress: the page";
  EXPECT_EQ(info[3], 0x2000u) << "RegionSize: to the end of the pages alike";
  EXPECT_EQ(info[4], 0x1000u) << "MEM_COMMIT";
  EXPECT_EQ(info[5], 0x20u) << "PAGE_EXECUTE_READ";

  std::uint32_t old = 0;
  EXPECT_EQ(kernel32("VirtualProtect", {base + 0x1ffc, 8, 0x40, winload::addressOf(&old)}), 1u);
  EXPECT_EQ(old, 0x20u);
  kernel32("VirtualQuery", {base, winload::addressOf(info), sizeof info});
  EXPECT_EQ(info[5], 0x20u) << "the first page is untouched";
  EXPECT_EQ(info[3], 0x1000u);
  kernel32("VirtualQuery", {base + 0x1000, winload::addressOf(info), sizeof info});
  EXPECT_EQ(info[5], 0x40u) << "both pages the eight bytes touch";
  EXPECT_EQ(info[3], 0x2000u);

  EXPECT_EQ(kernel32("VirtualProtect", {base, 8, 0x40, 0}), 0u)
      << "no place for the old protection";
  EXPECT_EQ(kernel32("VirtualProtect", {base, 8, 0x1234, winload::addressOf(&old)}), 0u);
  EXPECT_EQ(winload::lastError(), winload::error::invalidParameter);
  munmap(fenced, 0x5000);
  EXPECT_EQ(kernel32("VirtualProtect", {base, 8, 0x40, winload::addressOf(&old)}), 0u);
  EXPECT_EQ(winload::lastError(), winload::error::invalidAddress);
  EXPECT_EQ(kernel32("VirtualQuery", {base, winload::addressOf(info), sizeof info}), 28u);
  EXPECT_EQ(info[4], 0x10000u) << "MEM_FREE";
}

TEST_F(Win32Semantics, StreamsReachTheFileOnlyWhenFlushedOrClosed) {
  const std::string host = drive.path() + "/Data/buffered.txt";
  const std::uint32_t file = msvcrt("fopen", {text("C:\\Data\\buffered.txt"), text("wb")});
  ASSERT_NE(file, 0u);
  msvcrt("fwrite", {text("abc"), 1, 3, file});
  EXPECT_EQ(fileBytes(host), "") << "in the stream's buffer";
  EXPECT_EQ(msvcrt("fflush", {file}), 0u);
  EXPECT_EQ(fileBytes(host), "abc");
  msvcrt("fwrite", {text("def"), 1, 3, file});
  EXPECT_EQ(fileBytes(host), "abc");
  msvcrt("fclose", {file});
  EXPECT_EQ(fileBytes(host), "abcdef");
}

TEST_F(Win32Semantics, PathsLongerThanMaxPathAreRefused) {
  // "C:\Data\" and a name: the whole path's length decides.
  const auto path = [](std::size_t length) { return "C:\\Data\\" + std::string(length - 8, 'n'); };
  for (const auto& [length, created] : {std::pair{247u, true}, std::pair{248u, false}}) {
    winload::setLastError(0);
    EXPECT_EQ(kernel32("CreateDirectoryA", {text(path(length).c_str()), 0}), created ? 1u : 0u)
        << length;
    if (!created) {
      EXPECT_EQ(winload::lastError(), winload::error::filenameExcedRange);
    }
  }
  for (const auto& [length, opened] : {std::pair{259u, true}, std::pair{260u, false}}) {
    const std::string name = path(length);
    const std::uint32_t file = msvcrt("fopen", {text(name.c_str()), text("w")});
    EXPECT_EQ(file != 0, opened) << length;
    if (file != 0) msvcrt("fclose", {file});
  }
}

TEST_F(Win32Semantics, ReservedDeviceNamesReachTheirDevicesInAnyFolder) {
  const std::pair<const char*, bool> cases[] = {
      {"C:\\Data\\NUL", true},   {"C:\\Data\\nul.txt", true},   {"C:\\Missing\\NUL.log", true},
      {"C:\\Data\\COM1", false}, {"C:\\Data\\com1.ini", false}, {"C:\\Data\\LPT9.x", false},
      {"C:\\Data\\AUX", false},  {"C:\\Data\\prn .txt", false},
  };
  for (const auto& [path, opens] : cases) {
    const std::uint32_t file = msvcrt("fopen", {text(path), text("w")});
    EXPECT_EQ(file != 0, opens) << path;
    if (file == 0) continue;
    msvcrt("fwrite", {text("gone"), 1, 4, file});
    msvcrt("fclose", {file});
  }
  EXPECT_TRUE(std::filesystem::is_empty(drive.path() + "/Data")) << "nothing reached a file";
  EXPECT_EQ(kernel32("GetFileAttributesA", {text("C:\\Data\\con.txt")}), 0x20u);
  EXPECT_EQ(kernel32("CreateDirectoryA", {text("C:\\Data\\NUL"), 0}), 0u);
}

TEST_F(Win32Semantics, RegularFilesCarryTheArchiveAttribute) {
  writeBytes(drive.path() + "/Data/file.txt", "x");
  EXPECT_EQ(kernel32("GetFileAttributesA", {text("C:\\Data\\file.txt")}), 0x20u);
  EXPECT_EQ(kernel32("GetFileAttributesA", {text("C:\\Data")}), 0x10u);
}

// A file held without sharing refuses every other open, msvcrt's too,
// until its handle is closed.
TEST_F(Win32Semantics, OpensThatConflictWithAnEarlierOnesSharingFail) {
  writeBytes(drive.path() + "/Data/held.ini", "kept");
  const std::uint32_t held =
      kernel32("CreateFileA", {text("C:\\Data\\held.ini"), 0x80000000u, 0, 0, 3, 0x80, 0});
  ASSERT_NE(held, 0xFFFFFFFFu);
  for (const char* mode : {"r", "w"}) {
    winload::setLastError(0);
    EXPECT_EQ(msvcrt("fopen", {text("C:\\Data\\held.ini"), text(mode)}), 0u) << mode;
    EXPECT_EQ(winload::lastError(), winload::error::sharingViolation) << mode;
    EXPECT_EQ(winload::crtErrno(), 13) << "EACCES";
  }
  EXPECT_EQ(fileBytes(drive.path() + "/Data/held.ini"), "kept") << "not emptied by \"w\"";
  kernel32("CloseHandle", {held});
  EXPECT_EQ(readThrough("C:\\Data\\held.ini", "r"), "kept");
}

TEST_F(Win32Semantics, CriticalSectionsFaultOnMisuseAndMakeOtherThreadsWait) {
  std::uint32_t zeroed[6] = {};  // never initialised
  const std::uint32_t misused = winload::addressOf(zeroed);
  kernel32("EnterCriticalSection", {misused});
  EXPECT_EQ(winload::recordedFaults().size(), 1u) << "entering a zeroed section";
  kernel32("LeaveCriticalSection", {misused});
  kernel32("DeleteCriticalSection", {misused});
  kernel32("EnterCriticalSection", {misused});
  EXPECT_EQ(winload::recordedFaults().size(), 2u) << "entering a deleted section";
  winload::clearFaults();

  std::uint32_t used[6] = {};
  const std::uint32_t address = winload::addressOf(used);
  kernel32("InitializeCriticalSection", {address});
  kernel32("EnterCriticalSection", {address});
  std::atomic<int> step{0};
  std::thread other([&] {
    EXPECT_EQ(kernel32("TryEnterCriticalSection", {address}), 0u);
    step = 1;
    kernel32("EnterCriticalSection", {address});  // waits for the leave below
    step = 2;
    kernel32("LeaveCriticalSection", {address});
  });
  while (step == 0) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(step, 1) << "still waiting";
  kernel32("LeaveCriticalSection", {address});
  other.join();
  EXPECT_EQ(step, 2);
  kernel32("DeleteCriticalSection", {address});
}

// A thread the loader starts for Windows code: its handle is signalled, with
// the exit code, when it ends; a wait on an event wakes when another thread
// sets it, and times out when none does.
__attribute__((stdcall)) std::uint32_t setEventThread(std::uint32_t event) {
  return kernel32("SetEvent", {event}) != 0 ? 42 : 0;
}

TEST_F(Win32Semantics, WaitsBlockUntilAnotherThreadSignals) {
  const std::uint32_t event = kernel32("CreateEventA", {0, 0, 0, 0});
  EXPECT_EQ(kernel32("WaitForSingleObject", {event, 10}), 258u) << "WAIT_TIMEOUT";
  std::uint32_t id = 0;
  const std::uint32_t thread =
      kernel32("CreateThread", {0, 0, winload::addressOf(reinterpret_cast<void*>(&setEventThread)),
                                event, 0, winload::addressOf(&id)});
  ASSERT_NE(thread, 0u);
  EXPECT_NE(id, 0u);
  EXPECT_EQ(kernel32("WaitForSingleObject", {event, 0xFFFFFFFF}), 0u);
  EXPECT_EQ(kernel32("WaitForSingleObject", {thread, 0xFFFFFFFF}), 0u);
  std::uint32_t code = 0;
  EXPECT_EQ(kernel32("GetExitCodeThread", {thread, winload::addressOf(&code)}), 1u);
  EXPECT_EQ(code, 42u);
  kernel32("CloseHandle", {thread});
  kernel32("CloseHandle", {event});
}

}  // namespace
}  // namespace quorvane::dll_testing
