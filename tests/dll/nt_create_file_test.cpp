// The loader's NtCreateFile, called as the DLL calls it (through a checked
// stdcall): one name opened inside a directory handle, looked up in that
// directory only, whatever its path leads to now; the statuses Windows
// documents; and a fault, never a quiet approximation, for what the loader
// does not model.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "plugin_fixture.h"
#include "testing/mock_host/host_calls.h"
#include "winload/loader/api_registry.h"
#include "winload/loader/machine_call.h"
#include "winload/observed/faults.h"
#include "winload/observed/holdings.h"
#include "winload/win32/windows_paths.h"

namespace quorvane::dll_testing {
namespace {

using testing::writeBytes;
using winload::addressOf;

// Looks the function up by name on each call and goes through the checked stdcall. A name that is
// not registered is passed on as address 0 instead of being read through a null pointer.
std::uint32_t call(const char* dll, const char* name, std::initializer_list<std::uint32_t> args) {
  const winload::ApiEntry* entry = winload::findApi(dll, name);
  return winload::callStdcall(name, entry == nullptr ? 0 : addressOf(entry->address), args);
}
std::uint32_t kernel32(const char* name, std::initializer_list<std::uint32_t> args) {
  return call("KERNEL32.dll", name, args);
}

// NtCreateFile's arguments and results, as the Windows headers number them.
constexpr std::uint32_t genericRead = 0x80000000u;
constexpr std::uint32_t genericWrite = 0x40000000u;
constexpr std::uint32_t synchronize = 0x00100000u;
constexpr std::uint32_t readAttributes = 0x80;
constexpr std::uint32_t objInherit = 0x02;
constexpr std::uint32_t objCaseInsensitive = 0x40;
constexpr std::uint32_t fileOpen = 1;
constexpr std::uint32_t fileCreate = 2;
constexpr std::uint32_t fileDirectoryFile = 0x01;
constexpr std::uint32_t synchronousAlert = 0x10;
// Either of the two synchronous options requires the SYNCHRONIZE access right, which is why the
// defaults below ask for both together.
constexpr std::uint32_t synchronousNonAlert = 0x20;
constexpr std::uint32_t openReparsePoint = 0x00200000u;
constexpr std::uint32_t fileOpened = 1;
constexpr std::uint32_t shareRead = 0x1;
constexpr std::uint32_t shareReadWrite = 0x3;

constexpr std::uint32_t success = 0;
constexpr std::uint32_t invalidHandle = 0xC0000008u;
constexpr std::uint32_t invalidParameter = 0xC000000Du;
constexpr std::uint32_t nameInvalid = 0xC0000033u;
constexpr std::uint32_t nameNotFound = 0xC0000034u;
constexpr std::uint32_t notSupported = 0xC00000BBu;

// The defaults describe an open that the loader accepts, apart from the root and name, so each
// test states only what it varies. Designated initializers must follow the order in which the
// fields are declared.
struct NtOpen {
  std::uint32_t root = 0;
  std::u16string name;
  std::uint32_t access = genericRead | synchronize;
  std::uint32_t attributes = objCaseInsensitive;
  // By default a link is opened as itself; a test that wants its target leaves openReparsePoint
  // out.
  std::uint32_t options = openReparsePoint | synchronousNonAlert;
  std::uint32_t disposition = fileOpen;
  std::uint32_t share = shareReadWrite;
  std::uint32_t attributesLength = 24;  // sizeof(OBJECT_ATTRIBUTES)
};

struct NtOpened {
  std::uint32_t status = 0;
  std::uint32_t handle = 0;
  // Filled with a marker that no expected result equals, so a test can tell whether the call wrote
  // to the block.
  std::uint32_t ioStatus[2] = {0xDEADu, 0xDEADu};  // IO_STATUS_BLOCK: Status, Information
};

// Builds the 32-bit structures by hand as arrays of words. They live on this stack frame, which is
// enough because they are needed only until the call returns.
NtOpened ntCreateFile(const NtOpen& open) {
  // UNICODE_STRING counts bytes, not characters, in two 16-bit fields, Length and MaximumLength,
  // packed here into one word. u"file.txt" has 8 characters, so 16 bytes and the word 0x00100010.
  // The name must stay under 65536 bytes.
  const auto bytes = static_cast<std::uint32_t>(open.name.size() * 2);
  const std::uint32_t objectName[2] = {bytes | (bytes << 16), addressOf(open.name.data())};
  // The fields of OBJECT_ATTRIBUTES in order: length, root directory, name, attributes, security
  // descriptor and quality of service, the last two null. The length comes from the caller so that
  // a wrong one can be tried.
  const std::uint32_t attributes[6] = {open.attributesLength, open.root, addressOf(objectName),
                                       open.attributes,       0,         0};
  NtOpened opened;
  // The zeros are, in order, the allocation size, the file attributes, and the extended attributes
  // with their length, none of which these tests use.
  opened.status =
      call("ntdll.dll", "NtCreateFile",
           {addressOf(&opened.handle), open.access, addressOf(attributes),
            addressOf(opened.ioStatus), 0, 0, open.share, open.disposition, open.options, 0, 0});
  return opened;
}

// Opens existing files and directories alike. Windows gives a directory handle only with the
// backup flag, and the flag does no harm for a file.
std::uint32_t createFile(const char* path, std::uint32_t access, std::uint32_t share) {
  constexpr std::uint32_t openExisting = 3;
  constexpr std::uint32_t backupSemantics = 0x02000000u;
  return kernel32("CreateFileA",
                  {addressOf(path), access, share, 0, openExisting, backupSemantics, 0});
}
// INVALID_HANDLE_VALUE, which CreateFileA returns on failure; zero would be the wrong thing to
// test for.
constexpr std::uint32_t failed = 0xFFFFFFFFu;

// ReadFile's bytes, or "<failed>".
std::string readAll(std::uint32_t handle) {
  // Holds at most 64 bytes, ample for the few bytes the fixture writes. A successful read of
  // nothing gives an empty string, which stays distinct from "<failed>".
  char buffer[64] = {};
  std::uint32_t got = 0;
  if (kernel32("ReadFile", {handle, addressOf(buffer), sizeof buffer, addressOf(&got), 0}) == 0) {
    return "<failed>";
  }
  return std::string(buffer, got);
}

// The attributes GetFileInformationByHandle gives, the first field of
// BY_HANDLE_FILE_INFORMATION.
std::uint32_t attributesOf(std::uint32_t handle) {
  // BY_HANDLE_FILE_INFORMATION is 13 words, 52 bytes; the call fills all of it, so the buffer must
  // be full size even though one word is used.
  std::uint32_t information[13] = {};
  if (kernel32("GetFileInformationByHandle", {handle, addressOf(information)}) == 0) return failed;
  return information[0];
}

// Gives each test a fresh drive with a root handle on C:\Data, and checks afterwards that the test
// closed its handles and left no fault recorded.
class NtCreateFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes first, because the kernel32 calls below find their functions in the registry.
    registerWindowsModules();
    winload::paths::setDriveRoot(drive.path());
    winload::paths::setCurrentDirectory("C:\\");
    std::filesystem::create_directories(drive.path() + "/Data/sub");
    std::filesystem::create_directories(drive.path() + "/Outside");
    writeBytes(drive.path() + "/Data/file.txt", "abc");
    // Two files share the name inner.txt but differ in content, so what is read tells which
    // directory was searched.
    writeBytes(drive.path() + "/Data/sub/inner.txt", "in");
    writeBytes(drive.path() + "/Outside/inner.txt", "out");
    // Both targets are relative, so they resolve beside the link, in Data. The second names a file
    // that is never created, which leaves the link dangling.
    std::filesystem::create_symlink("file.txt", drive.path() + "/Data/link.txt");
    std::filesystem::create_symlink("nowhere.txt", drive.path() + "/Data/dangling.txt");
    // Counted before the root is opened, so the count in a running test is one higher, and it is
    // equal again once TearDown has closed the root.
    handlesBefore = winload::currentHoldings().handles;
    root = createFile("C:\\Data", genericRead, shareReadWrite);
    ASSERT_NE(root, failed);
  }
  // A test that provokes faults on purpose must clear them before it ends, or the last check here
  // fails.
  void TearDown() override {
    kernel32("CloseHandle", {root});
    EXPECT_EQ(winload::currentHoldings().handles, handlesBefore) << "a handle left open";
    EXPECT_TRUE(winload::recordedFaults().empty());
  }

  testing::TempDir drive;
  std::size_t handlesBefore = 0;
  std::uint32_t root = 0;
};

// One name, looked up in the root directory only, exactly as NT takes it:
// no trailing dots dropped, case ignored only when asked, "." and ".." no
// names. What is opened reads and shows itself through kernel32's calls.
TEST_F(NtCreateFileTest, OpensOneNameInsideItsRootDirectory) {
  // Same as the other set but without openReparsePoint, so the open goes through a link to its
  // target.
  constexpr std::uint32_t followLinks = synchronousNonAlert;
  constexpr std::uint32_t linksAsThemselves = openReparsePoint | synchronousNonAlert;
  struct Case {
    std::u16string name;
    std::uint32_t attributes;
    std::uint32_t options;
    std::uint32_t status;
    const char* read;              // what ReadFile gives, once opened
    std::uint32_t fileAttributes;  // what GetFileInformationByHandle shows
  };
  // The attributes are bit sums: 0x20 archive, 0x10 directory, 0x400 reparse point, so a link to a
  // file opened as itself shows 0x420. The pairs to compare are FILE.TXT with and without case
  // folding, and each link followed or not: the dangling one opens only as itself.
  const Case cases[] = {
      {u"file.txt", objCaseInsensitive, linksAsThemselves, success, "abc", 0x20},
      {u"FILE.TXT", objCaseInsensitive, linksAsThemselves, success, "abc", 0x20},
      {u"FILE.TXT", 0, linksAsThemselves, nameNotFound, "", 0},
      {u"file.txt.", objCaseInsensitive, linksAsThemselves, nameNotFound, "", 0},
      {u"inner.txt", objCaseInsensitive, linksAsThemselves, nameNotFound, "", 0},
      {u"sub", objCaseInsensitive, linksAsThemselves, success, "<failed>", 0x10},
      {u"link.txt", objCaseInsensitive, followLinks, success, "abc", 0x20},
      {u"link.txt", objCaseInsensitive, linksAsThemselves, success, "", 0x420},
      {u"dangling.txt", objCaseInsensitive, followLinks, nameNotFound, "", 0},
      {u"dangling.txt", objCaseInsensitive, linksAsThemselves, success, "", 0x420},
      {u"..", objCaseInsensitive, linksAsThemselves, nameInvalid, "", 0},
      {u".", objCaseInsensitive, linksAsThemselves, nameInvalid, "", 0},
      {u"sub/inner.txt", objCaseInsensitive, linksAsThemselves, nameInvalid, "", 0},
      {u"file?.txt", objCaseInsensitive, linksAsThemselves, nameInvalid, "", 0},
  };
  for (const Case& c : cases) {
    // Copies each 16-bit character into a char, which is enough for these ASCII names and serves
    // only the failure messages.
    const std::string label(c.name.begin(), c.name.end());
    const NtOpened opened = ntCreateFile(
        {.root = root, .name = c.name, .attributes = c.attributes, .options = c.options});
    ASSERT_EQ(opened.status, c.status) << label << " " << c.options;
    // A refused open gives no handle, so there is nothing to read or close. The marker still in
    // the Information word shows that the block was not touched.
    if (c.status != success) {
      EXPECT_EQ(opened.ioStatus[1], 0xDEADu) << label << ": left as it was";
      continue;
    }
    EXPECT_EQ(opened.ioStatus[0], success) << label;
    EXPECT_EQ(opened.ioStatus[1], fileOpened) << label;
    EXPECT_EQ(kernel32("GetFileType", {opened.handle}), 1u) << label << ": FILE_TYPE_DISK";
    EXPECT_EQ(attributesOf(opened.handle), c.fileAttributes) << label;
    // A directory cannot be read and gives "<failed>"; a link opened as itself reads successfully
    // but yields no bytes.
    EXPECT_EQ(readAll(opened.handle), c.read) << label;
    EXPECT_EQ(kernel32("CloseHandle", {opened.handle}), 1u) << label;
  }
}

// The open starts from the root's descriptor: a directory renamed away and
// replaced by a link to another folder after it was opened still gives its
// own entries, while its path now names the link.
TEST_F(NtCreateFileTest, TheRootHandleDecidesNotWhatItsPathNamesNow) {
  // Must be opened before the rename, while the path still leads to the real directory; the handle
  // is what the test then relies on.
  const std::uint32_t sub = createFile("C:\\Data\\sub", genericRead, shareReadWrite);
  ASSERT_NE(sub, failed);
  const std::string data = drive.path() + "/Data";
  ASSERT_EQ(::rename((data + "/sub").c_str(), (data + "/moved").c_str()), 0);
  ASSERT_EQ(::symlink((drive.path() + "/Outside").c_str(), (data + "/sub").c_str()), 0);

  // Gives "in" if the search starts from the handle. Had the loader gone back to the path
  // C:\Data\sub, it would have followed the new link and read "out".
  const NtOpened inner = ntCreateFile({.root = sub, .name = u"inner.txt"});
  ASSERT_EQ(inner.status, success);
  EXPECT_EQ(readAll(inner.handle), "in");
  // The same name looked up through the parent now finds the link. 0x410 is a reparse point,
  // 0x400, with the directory bit, 0x10, since its target is a folder.
  const NtOpened link = ntCreateFile({.root = root, .name = u"sub"});
  ASSERT_EQ(link.status, success);
  EXPECT_EQ(attributesOf(link.handle), 0x410u) << "the link itself, a reparse point";
  EXPECT_EQ(ntCreateFile({.root = link.handle, .name = u"inner.txt"}).status, invalidHandle)
      << "a link opened as itself is no directory to open from";
  for (std::uint32_t handle : {inner.handle, link.handle, sub}) kernel32("CloseHandle", {handle});
}

// Its handles take part in sharing like CreateFileA's, and are counted
// while they are open.
TEST_F(NtCreateFileTest, HandlesShareAndAreCountedLikeCreateFileAs) {
  // Lets others read but not write for as long as this handle is open.
  const NtOpened opened = ntCreateFile({.root = root, .name = u"file.txt", .share = shareRead});
  ASSERT_EQ(opened.status, success);
  EXPECT_EQ(winload::currentHoldings().handles, handlesBefore + 2) << "the root and the file";
  // Goes through CreateFileA on purpose: the refusal shows that both calls consult the same
  // sharing records. The new handle offers to share everything, so the conflict comes from the
  // first one.
  EXPECT_EQ(createFile("C:\\Data\\file.txt", genericWrite, shareReadWrite), failed)
      << "writing is not shared";
  // This open asks only for reading, which the first handle allows. It is refused because it
  // shares nothing itself while the first handle is already reading: sharing is checked in both
  // directions.
  const NtOpened writer = ntCreateFile({.root = root, .name = u"file.txt", .share = 0});
  EXPECT_EQ(writer.status, 0xC0000043u) << "STATUS_SHARING_VIOLATION: reading is not shared";
  kernel32("CloseHandle", {opened.handle});
  // Back to the root alone, which also shows that the two refused opens left no handle behind.
  EXPECT_EQ(winload::currentHoldings().handles, handlesBefore + 1);
}

// Arguments Windows refuses get its status; what the loader does not model
// is also a fault of the test.
TEST_F(NtCreateFileTest, RefusesWhatWindowsRefusesAndFaultsOnWhatItDoesNotModel) {
  // A valid handle of the wrong kind, used below as a root that is not a directory.
  const std::uint32_t file = createFile("C:\\Data\\file.txt", genericRead, shareReadWrite);
  ASSERT_NE(file, failed);
  struct Case {
    const char* what;
    NtOpen open;
    std::uint32_t status;
    bool fault;
  };
  // The last field separates two kinds of refusal. With false, Windows itself refuses the call and
  // the status is all there is; with true, the call also records a fault, because the loader does
  // not model it. Each row changes one thing from the defaults: genericRead alone, for example,
  // drops SYNCHRONIZE while the synchronous option remains.
  const Case cases[] = {
      {"OBJECT_ATTRIBUTES.Length 0",
       {.root = root, .name = u"file.txt", .attributesLength = 0},
       invalidParameter,
       false},
      {"synchronous I/O without SYNCHRONIZE",
       {.root = root, .name = u"file.txt", .access = genericRead},
       invalidParameter,
       false},
      {"both kinds of synchronous I/O",
       {.root = root, .name = u"file.txt", .options = synchronousAlert | synchronousNonAlert},
       invalidParameter,
       false},
      {"a root that is a file", {.root = file, .name = u"x"}, invalidHandle, false},
      {"a root that is no handle", {.root = 0x1234, .name = u"x"}, invalidHandle, true},
      {"no root", {.root = 0, .name = u"file.txt"}, notSupported, true},
      {"a path of two names", {.root = root, .name = u"sub\\inner.txt"}, notSupported, true},
      {"no name", {.root = root, .name = u""}, notSupported, true},
      {"a stream", {.root = root, .name = u"file.txt:data"}, notSupported, true},
      {"FILE_CREATE",
       {.root = root, .name = u"new.txt", .disposition = fileCreate},
       notSupported,
       true},
      {"writing",
       {.root = root, .name = u"file.txt", .access = genericWrite | synchronize},
       notSupported,
       true},
      {"no right to read data",
       {.root = root, .name = u"file.txt", .access = readAttributes | synchronize},
       notSupported,
       true},
      {"FILE_DIRECTORY_FILE",
       {.root = root, .name = u"sub", .options = synchronousNonAlert | fileDirectoryFile},
       notSupported,
       true},
      {"OBJ_INHERIT",
       {.root = root, .name = u"file.txt", .attributes = objCaseInsensitive | objInherit},
       notSupported,
       true},
  };
  for (const Case& c : cases) {
    // Cleared for each row, so the count below belongs to this call alone and a fault from one row
    // cannot hide a missing one in the next.
    winload::clearFaults();
    const NtOpened opened = ntCreateFile(c.open);
    EXPECT_EQ(opened.status, c.status) << c.what;
    // The handle began as zero and must stay so after a refusal; there is then nothing to close.
    EXPECT_EQ(opened.handle, 0u) << c.what;
    EXPECT_EQ(winload::recordedFaults().size(), c.fault ? 1u : 0u) << c.what;
  }
  winload::clearFaults();
  // The refused FILE_CREATE must not have made the file before it failed.
  EXPECT_FALSE(std::filesystem::exists(drive.path() + "/Data/new.txt"));

  // Without FILE_SYNCHRONOUS_IO_* the handle is for asynchronous I/O, which
  // the loader does not model: reading it as a synchronous one is a fault.
  const NtOpened asynchronous =
      ntCreateFile({.root = root, .name = u"file.txt", .options = openReparsePoint});
  // The open itself is accepted with neither synchronous option; the difference shows only when
  // the handle is used.
  ASSERT_EQ(asynchronous.status, success);
  EXPECT_EQ(readAll(asynchronous.handle), "<failed>");
  EXPECT_EQ(winload::recordedFaults().size(), 1u);
  // The expected fault is removed here, since TearDown requires that none is left.
  winload::clearFaults();
  for (std::uint32_t handle : {asynchronous.handle, file}) kernel32("CloseHandle", {handle});
}

}  // namespace
}  // namespace quorvane::dll_testing
