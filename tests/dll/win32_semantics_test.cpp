// The loader's own implementations of the imports the plug-in's behaviour
// rests on, called as the DLL calls them (through the same machine-code
// calls, so their conventions are checked too): Windows' return values and
// last errors, msvcrt's text and binary modes, Windows paths.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Gives the implementation's address as the 32-bit number that the call helpers take, or 0 when no
// such function is registered.
std::uint32_t api(const char* dll, const char* name) {
  const winload::ApiEntry* entry = winload::findApi(dll, name);
  return entry == nullptr ? 0 : winload::addressOf(entry->address);
}
// Under stdcall the called function removes its arguments from the stack, so the list must hold
// exactly as many values as the API has parameters, unused ones included as 0.
std::uint32_t kernel32(const char* name, std::initializer_list<std::uint32_t> arguments) {
  return winload::callStdcall(name, api("KERNEL32.dll", name), arguments);
}
// Under cdecl the caller removes the arguments; an msvcrt function called through kernel32() above
// would break the stack's balance.
std::uint32_t msvcrt(const char* name, std::initializer_list<std::uint32_t> arguments) {
  return winload::callCdecl(name, api("msvcrt.dll", name), arguments);
}
// Only the address is passed on, so the string must stay alive until the call returns.
std::uint32_t text(const char* value) { return winload::addressOf(value); }

// Tests the registered functions directly, without loading the plug-in. Each test gets a fresh
// fixture, and so a new drive holding just an empty C:\Data.
class Win32Semantics : public ::testing::Test {
 protected:
  void SetUp() override {
    registerWindowsModules();
    winload::paths::setDriveRoot(drive.path());
    winload::paths::setCurrentDirectory("C:\\");
    std::filesystem::create_directory(drive.path() + "/Data");
  }
  // A test that provokes faults on purpose must clear them before it ends, or it fails here.
  void TearDown() override { EXPECT_TRUE(winload::recordedFaults().empty()); }

  // The bytes fread gives back for a file opened with `mode`.
  std::string readThrough(const char* path, const char* mode) {
    // A failed open returns a marker text, so that it differs from an empty file, which gives an
    // empty string.
    const std::uint32_t file = msvcrt("fopen", {text(path), text(mode)});
    if (file == 0) return "<not opened>";
    char buffer[64] = {};
    // With items of one byte the result is a byte count, and it sets the string's length, so zero
    // bytes in the data survive. Content beyond 64 bytes is not read.
    const std::uint32_t got = msvcrt("fread", {winload::addressOf(buffer), 1, sizeof buffer, file});
    msvcrt("fclose", {file});
    return std::string(buffer, got);
  }

  testing::TempDir drive;
};

TEST_F(Win32Semantics, StreamsTranslateLineEndsInTextModeOnly) {
  // The literal is split because a hex escape takes in all hex digits that follow: written
  // together, the "af" of "after" would become part of \x1a.
  writeBytes(drive.path() + "/Data/in.txt",
             "x\r\ny\rz\r\n\x1a"
             "after");
  // A CR goes only when an LF follows it, so the one between y and z stays.
  EXPECT_EQ(readThrough("C:\\Data\\in.txt", "r"), "x\ny\rz\n")
      << "CR LF to LF; Ctrl-Z ends the file";
  EXPECT_EQ(readThrough("C:\\Data\\in.txt", "rb"),
            "x\r\ny\rz\r\n\x1a"
            "after");

  // The same three bytes are written in both modes: text mode puts four on the disk (a, CR, LF,
  // b), binary mode three.
  for (const auto& [mode, expected] : {std::pair{"w", "a\r\nb"}, std::pair{"wb", "a\nb"}}) {
    const std::uint32_t file = msvcrt("fopen", {text("C:/Data/out.txt"), text(mode)});
    ASSERT_NE(file, 0u);
    EXPECT_EQ(msvcrt("fwrite", {text("a\nb"), 1, 3, file}), 3u) << "items of the caller's bytes";
    msvcrt("fclose", {file});
    EXPECT_EQ(fileBytes(drive.path() + "/Data/out.txt"), expected) << mode;
  }
}

TEST_F(Win32Semantics, FopenRefusesFoldersMissingFilesAndBadModes) {
  // In turn: a folder, a missing file opened for reading, a drive that has no root here, and a
  // mode letter that does not exist. The third fails although "w" would create the file.
  const std::pair<const char*, const char*> cases[] = {{"C:\\Data", "rb"},
                                                       {"C:\\Data\\missing.txt", "r"},
                                                       {"D:\\elsewhere.txt", "w"},
                                                       {"C:\\Data\\x", "q"}};
  for (const auto& [path, mode] : cases) {
    EXPECT_EQ(msvcrt("fopen", {text(path), text(mode)}), 0u) << path << " " << mode;
  }
  // The folder is opened once more by itself, because errno tells only of the latest failure and
  // the loop ended on another case.
  msvcrt("fopen", {text("C:\\Data"), text("rb")});
  EXPECT_EQ(winload::crtErrno(), 13) << "EACCES for a folder, as on Windows";
}

TEST_F(Win32Semantics, PathsMatchNamesWithoutRegardToCase) {
  writeBytes(drive.path() + "/Data/Mixed.INI", "m");
  EXPECT_EQ(readThrough("c:\\DATA\\mixed.ini", "rb"), "m");
  // This path starts at the root of the current drive. No folder `sub` exists: "sub\.." is removed
  // from the path as text before the disk is consulted, as Windows does.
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
    // Reset for each path, so that an error left by the one before cannot satisfy the check.
    winload::setLastError(0);
    EXPECT_EQ(kernel32("CreateDirectoryA", {text(path), 0}), 0u) << path;
    EXPECT_EQ(winload::lastError(), error) << path;
  }
  // The parent is spelt in another case, yet the new folder must land in the existing Data, not in
  // a second folder beside it on a case-sensitive host.
  EXPECT_EQ(kernel32("CreateDirectoryA", {text("C:\\data\\New"), 0}), 1u);
  EXPECT_TRUE(std::filesystem::is_directory(drive.path() + "/Data/New"));
}

TEST_F(Win32Semantics, GetModuleFileNameACutsTooLongANameAsWindowsDoes) {
  char buffer[8];
  // The filler leaves no zero in the buffer, so the terminator found below must come from the
  // call.
  std::memset(buffer, '#', sizeof buffer);
  winload::setLastError(0);
  // The full name has 16 characters. Seven of them and the zero fill the buffer, and the result is
  // the buffer's size, 8, not the 7 characters copied.
  EXPECT_EQ(kernel32("GetModuleFileNameA", {0, winload::addressOf(buffer), 8}), 8u);
  EXPECT_STREQ(buffer, "C:\\Host");
  EXPECT_EQ(winload::lastError(), winload::error::insufficientBuffer);

  char whole[64];
  // When the name fits, the result leaves out the terminator: 16 characters, though 17 bytes are
  // written.
  EXPECT_EQ(kernel32("GetModuleFileNameA", {0, winload::addressOf(whole), sizeof whole}), 16u);
  EXPECT_STREQ(whole, "C:\\Host\\host.exe");
  // Module 0 stands for the program itself; 0x1234 is no loaded module, so nothing is returned.
  EXPECT_EQ(kernel32("GetModuleFileNameA", {0x1234, winload::addressOf(whole), sizeof whole}), 0u);
  EXPECT_EQ(winload::lastError(), winload::error::modNotFound);
}

TEST_F(Win32Semantics, VirtualProtectAndVirtualQuerySeeTheRealPages) {
  // Three pages between two inaccessible ones, so that no neighbour shares
  // their protection.
  void* fenced = mmap(nullptr, 0x5000, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(fenced, MAP_FAILED);
  // The first of the five pages is a fence, so `base` is the second. The three readable ones end
  // at base + 0x3000, where the other fence begins.
  const std::uint32_t base = winload::addressOf(fenced) + 0x1000;
  mprotect(winload::pointerAt<void>(base), 0x3000, PROT_READ | PROT_EXEC);
  std::uint32_t info[7] = {};  // MEMORY_BASIC_INFORMATION
  // The address lies inside the middle page and is rounded down to its start. The result is the
  // number of bytes filled in: seven 32-bit fields, 28.
  EXPECT_EQ(kernel32("VirtualQuery", {base + 0x1010, winload::addressOf(info), sizeof info}), 28u);
  EXPECT_EQ(info[0], base + 0x1000) << "BaseAddress: the page";
  // The region counts from the queried page onwards: 0x3000 - 0x1000 = 0x2000. The first page has
  // the same protection but lies before it and is left out.
  EXPECT_EQ(info[3], 0x2000u) << "RegionSize: to the end of the pages alike";
  EXPECT_EQ(info[4], 0x1000u) << "MEM_COMMIT";
  EXPECT_EQ(info[5], 0x20u) << "PAGE_EXECUTE_READ";

  std::uint32_t old = 0;
  // The range runs from 0x1ffc to 0x2003, across the boundary at 0x2000, so the pages at 0x1000
  // and 0x2000 both change to 0x40, PAGE_EXECUTE_READWRITE.
  EXPECT_EQ(kernel32("VirtualProtect", {base + 0x1ffc, 8, 0x40, winload::addressOf(&old)}), 1u);
  EXPECT_EQ(old, 0x20u);
  kernel32("VirtualQuery", {base, winload::addressOf(info), sizeof info});
  EXPECT_EQ(info[5], 0x20u) << "the first page is untouched";
  // The region was 0x3000 long from here; it now stops where the changed pages begin.
  EXPECT_EQ(info[3], 0x1000u);
  kernel32("VirtualQuery", {base + 0x1000, winload::addressOf(info), sizeof info});
  EXPECT_EQ(info[5], 0x40u) << "both pages the eight bytes touch";
  EXPECT_EQ(info[3], 0x2000u);

  // Windows requires a place for the old protection and fails without one, even when the rest of
  // the call is valid.
  EXPECT_EQ(kernel32("VirtualProtect", {base, 8, 0x40, 0}), 0u)
      << "no place for the old protection";
  EXPECT_EQ(kernel32("VirtualProtect", {base, 8, 0x1234, winload::addressOf(&old)}), 0u);
  EXPECT_EQ(winload::lastError(), winload::error::invalidParameter);
  // With the pages gone, changing their protection fails, while a query still succeeds and reports
  // the range as free.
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
  // fileBytes reads the host's file directly, past the stream, and so sees just what has reached
  // the disk.
  EXPECT_EQ(fileBytes(host), "") << "in the stream's buffer";
  EXPECT_EQ(msvcrt("fflush", {file}), 0u);
  EXPECT_EQ(fileBytes(host), "abc");
  // The flush emptied the buffer once; later writes gather in it again, until fclose writes them
  // out.
  msvcrt("fwrite", {text("def"), 1, 3, file});
  EXPECT_EQ(fileBytes(host), "abc");
  msvcrt("fclose", {file});
  EXPECT_EQ(fileBytes(host), "abcdef");
}

TEST_F(Win32Semantics, PathsLongerThanMaxPathAreRefused) {
  // "C:\Data\" and a name: the whole path's length decides.
  const auto path = [](std::size_t length) { return "C:\\Data\\" + std::string(length - 8, 'n'); };
  // A directory's limit is 248 with the terminator, 12 below MAX_PATH, which leaves room for an
  // 8.3 file name. The longest path allowed is thus 247 characters: the 8 of "C:\Data\" and 239
  // times n.
  for (const auto& [length, created] : {std::pair{247u, true}, std::pair{248u, false}}) {
    winload::setLastError(0);
    // The string made by path() lives until the end of the full expression, so its address holds
    // throughout the call.
    EXPECT_EQ(kernel32("CreateDirectoryA", {text(path(length).c_str()), 0}), created ? 1u : 0u)
        << length;
    if (!created) {
      EXPECT_EQ(winload::lastError(), winload::error::filenameExcedRange);
    }
  }
  // Files may use all of MAX_PATH, 260 with the terminator, so 259 characters pass. The name is
  // then 251 long, still within the 255 that common Linux file systems allow.
  for (const auto& [length, opened] : {std::pair{259u, true}, std::pair{260u, false}}) {
    const std::string name = path(length);
    const std::uint32_t file = msvcrt("fopen", {text(name.c_str()), text("w")});
    EXPECT_EQ(file != 0, opened) << length;
    if (file != 0) msvcrt("fclose", {file});
  }
}

TEST_F(Win32Semantics, ReservedDeviceNamesReachTheirDevicesInAnyFolder) {
  // Case, an extension and a blank before the extension make no difference to a device name, and
  // the folder need not exist. NUL can be opened; the other devices are absent here, so opening
  // them fails instead of creating a file.
  const std::pair<const char*, bool> cases[] = {
      {"C:\\Data\\NUL", true},   {"C:\\Data\\nul.txt", true},   {"C:\\Missing\\NUL.log", true},
      {"C:\\Data\\COM1", false}, {"C:\\Data\\com1.ini", false}, {"C:\\Data\\LPT9.x", false},
      {"C:\\Data\\AUX", false},  {"C:\\Data\\prn .txt", false},
  };
  for (const auto& [path, opens] : cases) {
    const std::uint32_t file = msvcrt("fopen", {text(path), text("w")});
    EXPECT_EQ(file != 0, opens) << path;
    if (file == 0) continue;
    // Writing to NUL is accepted and the bytes are dropped, which the empty folder below confirms.
    msvcrt("fwrite", {text("gone"), 1, 4, file});
    msvcrt("fclose", {file});
  }
  EXPECT_TRUE(std::filesystem::is_empty(drive.path() + "/Data")) << "nothing reached a file";
  // A device name has attributes although no such file exists: those of a plain file.
  EXPECT_EQ(kernel32("GetFileAttributesA", {text("C:\\Data\\con.txt")}), 0x20u);
  EXPECT_EQ(kernel32("CreateDirectoryA", {text("C:\\Data\\NUL"), 0}), 0u);
}

TEST_F(Win32Semantics, RegularFilesCarryTheArchiveAttribute) {
  writeBytes(drive.path() + "/Data/file.txt", "x");
  // The comparisons are exact: a file has the archive bit 0x20 and nothing else, a folder only the
  // directory bit 0x10.
  EXPECT_EQ(kernel32("GetFileAttributesA", {text("C:\\Data\\file.txt")}), 0x20u);
  EXPECT_EQ(kernel32("GetFileAttributesA", {text("C:\\Data")}), 0x10u);
}

// A file held without sharing refuses every other open, msvcrt's too,
// until its handle is closed.
TEST_F(Win32Semantics, OpensThatConflictWithAnEarlierOnesSharingFail) {
  writeBytes(drive.path() + "/Data/held.ini", "kept");
  // Opens for reading (0x80000000) with share mode 0, disposition 3, OPEN_EXISTING, and 0x80,
  // FILE_ATTRIBUTE_NORMAL. The 0 for sharing is what shuts out the opens below.
  const std::uint32_t held =
      kernel32("CreateFileA", {text("C:\\Data\\held.ini"), 0x80000000u, 0, 0, 3, 0x80, 0});
  ASSERT_NE(held, 0xFFFFFFFFu);
  // Mode "w" matters most: the sharing check has to come before the file is emptied, or the
  // refused open would still destroy the content.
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

// CreateFileA's arguments: access, share mode, disposition, flags.
constexpr std::uint32_t genericRead = 0x80000000u;
constexpr std::uint32_t genericWrite = 0x40000000u;
// For a directory this bit means listing; for a file the same bit means reading data. It does not
// include the right to read attributes.
constexpr std::uint32_t listDirectory = 0x1;
// FILE_SHARE_READ (1) and FILE_SHARE_WRITE (2) together.
constexpr std::uint32_t shareReadWrite = 0x3;
constexpr std::uint32_t openExisting = 3;
constexpr std::uint32_t backupSemantics = 0x02000000u;
constexpr std::uint32_t openReparsePoint = 0x00200000u;
// INVALID_HANDLE_VALUE: CreateFileA reports failure with this, not with 0 as fopen does.
constexpr std::uint32_t failed = 0xFFFFFFFFu;

// Opens what exists and creates nothing. Sharing defaults to reading and writing, so that a test
// can hold several handles to one file; pass 0 to shut others out.
std::uint32_t createFile(const char* path, std::uint32_t access, std::uint32_t flags,
                         std::uint32_t share = shareReadWrite) {
  return kernel32("CreateFileA", {text(path), access, share, 0, openExisting, flags, 0});
}

// BY_HANDLE_FILE_INFORMATION, as GetFileInformationByHandle fills it.
struct FileInformation {
  std::uint32_t attributes;
  // Three FILETIMEs for creation, last access and last write, each with its low half first. The
  // last write is therefore times[4] (low) and times[5] (high).
  std::uint32_t times[6];
  // The sizes and indexes have their high half first, the reverse of the times above.
  std::uint32_t volume, sizeHigh, sizeLow, links, indexHigh, indexLow;
};
// Thirteen 32-bit fields without padding. The API fills the memory by offset, so a changed layout
// would put values in the wrong fields.
static_assert(sizeof(FileInformation) == 52);

// A failed call marks the test as failed and still returns, with all fields zero.
FileInformation informationOf(std::uint32_t handle) {
  FileInformation information{};
  EXPECT_EQ(kernel32("GetFileInformationByHandle", {handle, winload::addressOf(&information)}), 1u);
  return information;
}

std::uint64_t indexOf(const FileInformation& information) {
  // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
  // High 1 and low 2 give 0x100000002.
  return (std::uint64_t{information.indexHigh} << 32) | information.indexLow;
}

// Reads once from the handle's current position, at most 64 bytes. An empty result means that the
// read succeeded with no data; a failed read gives the marker text.
std::string readAll(std::uint32_t handle) {
  char buffer[64] = {};
  std::uint32_t got = 0;
  if (kernel32("ReadFile", {handle, winload::addressOf(buffer), sizeof buffer,
                            winload::addressOf(&got), 0}) == 0) {
    return "<failed>";
  }
  return std::string(buffer, got);
}

// A directory opens only with FILE_FLAG_BACKUP_SEMANTICS; it is on the disk,
// has no data, and its attributes need the right to read them.
TEST_F(Win32Semantics, DirectoriesOpenOnlyWithBackupSemantics) {
  winload::setLastError(0);
  EXPECT_EQ(createFile("C:\\Data", genericRead, 0), failed);
  EXPECT_EQ(winload::lastError(), winload::error::accessDenied);

  const std::uint32_t directory = createFile("C:\\Data", genericRead, backupSemantics);
  ASSERT_NE(directory, failed);
  EXPECT_EQ(kernel32("GetFileType", {directory}), 1u) << "FILE_TYPE_DISK";
  // This works because generic read includes the right to read attributes, which the handle opened
  // further down for listing lacks.
  const FileInformation information = informationOf(directory);
  EXPECT_EQ(information.attributes, 0x10u);
  EXPECT_EQ(information.sizeLow, 0u);
  EXPECT_EQ(readAll(directory), "<failed>");
  EXPECT_EQ(winload::lastError(), winload::error::invalidFunction);
  // Must be closed first: the next open shares nothing and would conflict with a handle that is
  // still reading the directory.
  kernel32("CloseHandle", {directory});

  const std::uint32_t listed = createFile("C:\\Data", listDirectory, backupSemantics, 0);
  ASSERT_NE(listed, failed);
  FileInformation ignored{};
  EXPECT_EQ(kernel32("GetFileInformationByHandle", {listed, winload::addressOf(&ignored)}), 0u);
  EXPECT_EQ(winload::lastError(), winload::error::accessDenied) << "no FILE_READ_ATTRIBUTES";
  // This open is willing to share, but the handle held is not, and either side is enough to refuse
  // it.
  EXPECT_EQ(createFile("C:\\Data", genericRead, backupSemantics), failed)
      << "listing takes part in sharing like reading";
  EXPECT_EQ(winload::lastError(), winload::error::sharingViolation);
  kernel32("CloseHandle", {listed});
}

// A Linux symbolic link stands for a reparse point. Only the last name is
// opened as itself, and only with FILE_FLAG_OPEN_REPARSE_POINT; links on the
// way are followed, as Windows does.
TEST_F(Win32Semantics, ALinkIsAReparsePointOpenedAsItselfOnlyWhenAsked) {
  std::filesystem::create_directory(drive.path() + "/Data/sub");
  writeBytes(drive.path() + "/Data/target.txt", "abc");
  writeBytes(drive.path() + "/Data/sub/inner.txt", "in");
  // The targets are relative, so they resolve from the link's own folder, wherever the temporary
  // drive lies on the host.
  std::filesystem::create_symlink("target.txt", drive.path() + "/Data/link.txt");
  std::filesystem::create_directory_symlink("sub", drive.path() + "/Data/dirlink");
  struct stat own;
  // lstat describes the link instead of following it, which gives the inode number that the link's
  // own handle must report below.
  ASSERT_EQ(::lstat((drive.path() + "/Data/link.txt").c_str(), &own), 0);

  // 0x400 marks a reparse point and is added to the kind of thing the link leads to: 0x20 for a
  // file, 0x10 for a directory.
  EXPECT_EQ(kernel32("GetFileAttributesA", {text("C:\\Data\\link.txt")}), 0x420u);
  EXPECT_EQ(kernel32("GetFileAttributesA", {text("C:\\Data\\dirlink")}), 0x410u);

  const std::uint32_t followed = createFile("C:\\Data\\link.txt", genericRead, 0);
  const std::uint32_t target = createFile("C:\\Data\\target.txt", genericRead, 0);
  const std::uint32_t itself = createFile("C:\\Data\\link.txt", genericRead, openReparsePoint);
  ASSERT_NE(followed, failed);
  ASSERT_NE(itself, failed);
  EXPECT_EQ(informationOf(followed).attributes, 0x20u);
  // The index shows that the followed link and the directly opened target are the same file, which
  // equal content alone would not prove.
  EXPECT_EQ(indexOf(informationOf(followed)), indexOf(informationOf(target)));
  EXPECT_EQ(readAll(followed), "abc");
  EXPECT_EQ(kernel32("GetFileType", {itself}), 1u);
  const FileInformation link = informationOf(itself);
  EXPECT_EQ(link.attributes, 0x420u);
  EXPECT_EQ(indexOf(link), own.st_ino) << "the link, not its target";
  EXPECT_EQ(link.sizeLow, 0u);
  EXPECT_EQ(readAll(itself), "") << "a link's own data is empty";
  for (std::uint32_t handle : {followed, target, itself}) kernel32("CloseHandle", {handle});

  winload::setLastError(0);
  // A link to a directory counts as a directory even when opened as itself, so it needs backup
  // semantics as well.
  EXPECT_EQ(createFile("C:\\Data\\dirlink", genericRead, openReparsePoint), failed);
  EXPECT_EQ(winload::lastError(), winload::error::accessDenied) << "a link to a directory";
  // With both flags the link itself is opened and shows 0x410. With backup semantics alone the
  // link is followed, and the plain folder shows 0x10.
  const std::pair<std::uint32_t, std::uint32_t> directoryLinks[] = {
      {backupSemantics | openReparsePoint, 0x410u}, {backupSemantics, 0x10u}};
  for (const auto& [flags, attributes] : directoryLinks) {
    const std::uint32_t handle = createFile("C:\\Data\\dirlink", genericRead, flags);
    ASSERT_NE(handle, failed) << flags;
    EXPECT_EQ(informationOf(handle).attributes, attributes) << flags;
    kernel32("CloseHandle", {handle});
  }
  // The last name is an ordinary file, so the flag has no effect on it. The link before it is
  // followed on the way, and no backup semantics are needed.
  const std::uint32_t through =
      createFile("C:\\Data\\dirlink\\inner.txt", genericRead, openReparsePoint);
  ASSERT_NE(through, failed);
  EXPECT_EQ(readAll(through), "in");
  kernel32("CloseHandle", {through});
}

// One file under two names is one file: the same volume and index, and two
// links; the times are Windows' (100 ns since 1601).
TEST_F(Win32Semantics, GetFileInformationByHandleTellsFilesApart) {
  writeBytes(drive.path() + "/Data/one.txt", "12345");
  writeBytes(drive.path() + "/Data/other.txt", "x");
  ASSERT_EQ(
      ::link((drive.path() + "/Data/one.txt").c_str(), (drive.path() + "/Data/two.txt").c_str()),
      0);
  // 978307200 is 2001-01-01 00:00 UTC in Unix seconds, set as both access and modification time.
  const timespec newYear2001[2] = {{978307200, 0}, {978307200, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (drive.path() + "/Data/one.txt").c_str(), newYear2001, 0), 0);

  const std::uint32_t one = createFile("C:\\Data\\one.txt", genericRead, 0);
  const std::uint32_t two = createFile("C:\\Data\\TWO.txt", genericRead, 0);
  const std::uint32_t other = createFile("C:\\Data\\other.txt", genericRead, 0);
  const FileInformation first = informationOf(one);
  const FileInformation second = informationOf(two);
  EXPECT_EQ(first.volume, second.volume);
  EXPECT_EQ(indexOf(first), indexOf(second));
  EXPECT_NE(indexOf(first), indexOf(informationOf(other)));
  EXPECT_EQ(first.links, 2u);
  EXPECT_EQ(first.sizeLow, 5u);
  EXPECT_EQ(first.sizeHigh, 0u);
  // From 1601 to 1970 there are 11644473600 seconds. Adding 978307200 gives 12622780800, which
  // times 10,000,000 units per second is the value expected below.
  const std::uint64_t written = (std::uint64_t{first.times[5]} << 32) | first.times[4];
  EXPECT_EQ(written, 126227808000000000u) << "2001-01-01 as a FILETIME";
  FileInformation unused{};
  EXPECT_EQ(kernel32("GetFileInformationByHandle", {0x1234, winload::addressOf(&unused)}), 0u);
  EXPECT_EQ(winload::lastError(), winload::error::invalidHandle);
  for (std::uint32_t handle : {one, two, other}) kernel32("CloseHandle", {handle});
}

// What CreateFileA does not model is a fault of the test, never a quiet
// approximation.
TEST_F(Win32Semantics, CreateFileAFailsLoudlyOnWhatItDoesNotModel) {
  writeBytes(drive.path() + "/Data/file.txt", "x");
  // Each case gives a path, then the access and the flags passed to createFile.
  const std::pair<const char*, std::pair<std::uint32_t, std::uint32_t>> cases[] = {
      {"C:\\Data\\file.txt", {genericRead, 0x40000000u}},  // FILE_FLAG_OVERLAPPED
      {"C:\\Data\\file.txt", {0x80u, 0}},                  // FILE_READ_ATTRIBUTES alone
      {"C:\\Data\\file.txt", {0, 0}},                      // no access
      {"C:\\Data", {genericWrite, backupSemantics}},       // writing a directory
  };
  for (const auto& [path, arguments] : cases) {
    // Cleared for each case, so that the count of 1 below belongs to this call alone.
    winload::clearFaults();
    EXPECT_EQ(createFile(path, arguments.first, arguments.second), failed) << path;
    EXPECT_EQ(winload::lastError(), winload::error::notSupported) << path;
    EXPECT_EQ(winload::recordedFaults().size(), 1u) << path;
  }
  // The faults were provoked on purpose; left in place, they would fail TearDown.
  winload::clearFaults();
}

TEST_F(Win32Semantics, CriticalSectionsFaultOnMisuseAndMakeOtherThreadsWait) {
  // Six 32-bit words are the 24 bytes of a CRITICAL_SECTION in 32-bit Windows.
  std::uint32_t zeroed[6] = {};  // never initialised
  const std::uint32_t misused = winload::addressOf(zeroed);
  kernel32("EnterCriticalSection", {misused});
  EXPECT_EQ(winload::recordedFaults().size(), 1u) << "entering a zeroed section";
  // Neither the leave nor the delete adds a fault here: the count rises from 1 to 2 only with the
  // second enter.
  kernel32("LeaveCriticalSection", {misused});
  kernel32("DeleteCriticalSection", {misused});
  kernel32("EnterCriticalSection", {misused});
  EXPECT_EQ(winload::recordedFaults().size(), 2u) << "entering a deleted section";
  winload::clearFaults();

  std::uint32_t used[6] = {};
  const std::uint32_t address = winload::addressOf(used);
  kernel32("InitializeCriticalSection", {address});
  kernel32("EnterCriticalSection", {address});
  // The other thread reports its progress here: 1 just before it tries to enter, 2 once it is
  // inside.
  std::atomic<int> step{0};
  std::thread other([&] {
    // The try has to come from another thread, since a critical section lets the thread that owns
    // it enter again.
    EXPECT_EQ(kernel32("TryEnterCriticalSection", {address}), 0u);
    step = 1;
    kernel32("EnterCriticalSection", {address});  // waits for the leave below
    step = 2;
    kernel32("LeaveCriticalSection", {address});
  });
  while (step == 0) std::this_thread::yield();
  // Step 1 is set before the enter, so seeing it does not yet prove a wait. The pause gives an
  // enter that wrongly succeeds time to reach step 2.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(step, 1) << "still waiting";
  kernel32("LeaveCriticalSection", {address});
  // Joining first makes sure that the other thread has left the section before it is deleted.
  other.join();
  EXPECT_EQ(step, 2);
  kernel32("DeleteCriticalSection", {address});
}

// A thread the loader starts for Windows code: its handle is signalled, with
// the exit code, when it ends; a wait on an event wakes when another thread
// sets it, and times out when none does.
__attribute__((stdcall)) std::uint32_t setEventThread(std::uint32_t event) {
  // The exit code carries the result of SetEvent out of the thread: 42 if the event was set, 0 if
  // not.
  return kernel32("SetEvent", {event}) != 0 ? 42 : 0;
}

TEST_F(Win32Semantics, WaitsBlockUntilAnotherThreadSignals) {
  // The zeros ask for default security, automatic reset, an unsignalled start and no name. Nothing
  // has set the event yet, so the first wait runs out after 10 ms.
  const std::uint32_t event = kernel32("CreateEventA", {0, 0, 0, 0});
  EXPECT_EQ(kernel32("WaitForSingleObject", {event, 10}), 258u) << "WAIT_TIMEOUT";
  std::uint32_t id = 0;
  // The event's handle is the thread's parameter and arrives as the argument of setEventThread.
  const std::uint32_t thread =
      kernel32("CreateThread", {0, 0, winload::addressOf(reinterpret_cast<void*>(&setEventThread)),
                                event, 0, winload::addressOf(&id)});
  ASSERT_NE(thread, 0u);
  EXPECT_NE(id, 0u);
  EXPECT_EQ(kernel32("WaitForSingleObject", {event, 0xFFFFFFFF}), 0u);
  // The thread sets the event before it ends, so the wait above does not show that it is finished.
  // Without this second wait GetExitCodeThread could still report STILL_ACTIVE.
  EXPECT_EQ(kernel32("WaitForSingleObject", {thread, 0xFFFFFFFF}), 0u);
  std::uint32_t code = 0;
  EXPECT_EQ(kernel32("GetExitCodeThread", {thread, winload::addressOf(&code)}), 1u);
  EXPECT_EQ(code, 42u);
  kernel32("CloseHandle", {thread});
  kernel32("CloseHandle", {event});
}

}  // namespace
}  // namespace quorvane::dll_testing
