/*
 * Drives a Windows DLL from a test process on a temporary drive C:. SetUp fills the drive, clears
 * the loader's logs, notes what is held and loads the DLL; TearDown unloads it and checks the
 * faults, the holdings and the host's compile entry. Everything is reached through 32-bit
 * addresses: load() obtains the factory, create() an instance from it, and slot() a function from
 * the instance's table, so they must run in that order. Live instances are listed in `alive`,
 * which unload() empties before it frees the module. Settings cross as bytes, which bytesOf and
 * recordOf convert.
 */
#include "plugin_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "host_compiles.h"
#include "winload/loader/loader.h"
#include "winload/loader/machine_call.h"
#include "winload/msvcrt/crt_heap.h"
#include "winload/msvcrt/msvcrt_module.h"
#include "winload/observed/faults.h"
#include "winload/observed/records.h"
#include "winload/win32/load_library.h"
#include "winload/win32/ui.h"
#include "winload/win32/win32_modules.h"
#include "winload/win32/windows_paths.h"

namespace quorvane::dll_testing {

namespace {

// The cast to unsigned makes the shift move plain bits, so a negative value works too: -2 is
// appended as FE FF FF FF.
void putLittleEndian(std::vector<unsigned char>& bytes, std::int32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes.push_back(static_cast<unsigned char>(static_cast<std::uint32_t>(value) >> (8 * i)));
}

// Bytes 01 02 00 00 give 513. A read past the end throws, since at() checks the index.
std::int32_t littleEndianAt(const std::vector<unsigned char>& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(bytes.at(at + i)) << (8 * i);
  return static_cast<std::int32_t>(value);
}

}  // namespace

std::string pluginDll() {
  const char* chosen = std::getenv("QUORVANE_PLUGIN_DLL");
  // A variable that is set but empty counts as unset.
  return chosen != nullptr && *chosen != '\0' ? chosen : QUORVANE_PLUGIN_DLL;
}

void registerWindowsModules() {
  winload::registerWin32Modules();
  winload::registerMsvcrtModule();
}

// The switches lie at offsets 0, 4, 8 and 12 and the code starts at 16. The code "a=1" gives 16 +
// 3 + 1 = 20 bytes, and empty code gives 17, the least that recordOf accepts.
std::vector<unsigned char> bytesOf(const Record& record) {
  std::vector<unsigned char> bytes;
  putLittleEndian(bytes, record.translation);
  putLittleEndian(bytes, record.logging);
  putLittleEndian(bytes, record.firstLevel);
  putLittleEndian(bytes, record.commentCodes);
  bytes.insert(bytes.end(), record.globalCode.begin(), record.globalCode.end());
  bytes.push_back(0);
  return bytes;
}

Record recordOf(const std::vector<unsigned char>& bytes) {
  Record record;
  // The size is tested first because back() on an empty vector is undefined. A bad record fails
  // the test without stopping it, and the caller gets the defaults.
  if (bytes.size() < 17 || bytes.back() != 0) {
    ADD_FAILURE() << "a saved record is at least 17 bytes and ends with a zero, got "
                  << bytes.size();
    return record;
  }
  record.translation = littleEndianAt(bytes, 0);
  record.logging = littleEndianAt(bytes, 4);
  record.firstLevel = littleEndianAt(bytes, 8);
  record.commentCodes = littleEndianAt(bytes, 12);
  record.globalCode.assign(bytes.begin() + 16, bytes.end() - 1);
  return record;
}

void PluginTest::SetUp() {
  // A failed ASSERT leaves SetUp and skips the test body, but TearDown still runs, with `module`
  // still 0.
  ASSERT_TRUE(std::filesystem::is_regular_file(pluginDll()))
      << "The plug-in " << pluginDll() << " is missing; build it first with "
      << "`cmake --preset mingw && cmake --build --preset mingw`, or set QUORVANE_PLUGIN_DLL.";
  registerWindowsModules();
  winload::paths::setDriveRoot(drive.path());
  winload::paths::setCurrentDirectory("C:\\Host");
  std::filesystem::create_directories(hostPath("C:\\Host\\Plugins"));
  std::filesystem::copy_file(pluginDll(), hostPath(dllWindowsPath));
  winload::clearFaults();
  winload::clearRecords();
  winload::clearUnloadReports();
  winload::ui::setMessageBoxHandler(nullptr);
  // Taken before load(), so that whatever the DLL acquires counts as gained in TearDown.
  heldBefore = winload::currentHoldings();
  seenCompiles().clear();
  hostRecord[7] = winload::addressOf(reinterpret_cast<const void*>(mockHostCompile()));
  ASSERT_EQ(compileEntryBytes(), hostEntryBytes);
  load();
}

void PluginTest::TearDown() {
  // Unloading comes before the checks below, which look at what the DLL leaves behind. `module` is
  // 0 if the test has already unloaded it.
  if (module != 0) unload();
  EXPECT_EQ(compileEntryBytes(), hostEntryBytes) << "the host's compile entry is left as it was";
  EXPECT_EQ(winload::recordedFaults(), std::vector<std::string>{});
  for (const winload::UnloadReport& report : winload::unloadReports()) {
    EXPECT_EQ(winload::describe(report.held), "nothing")
        << "what " << report.module << " still held when it was unloaded";
  }
  EXPECT_EQ(winload::describe(winload::gainedSince(heldBefore, winload::currentHoldings())),
            "nothing")
      << "what the test holds more at its end than before the DLL was first loaded";
  // A handler may capture locals of the test body, which are gone by now, so it must not stay
  // installed.
  winload::ui::setMessageBoxHandler(nullptr);
  EXPECT_EQ(winload::consoleOutput(), "") << "the DLL wrote to its console";
}

void PluginTest::load(std::uint32_t base) {
  module = winload::loadLibrary(dllWindowsPath, {base});
  const std::uint32_t retrFunc = winload::procAddress(module, "_AVS_APE_RetrFunc");
  const std::uint32_t setExtInfo = winload::procAddress(module, "_AVS_APE_SetExtInfo");
  ASSERT_NE(retrFunc, 0u);
  ASSERT_NE(setExtInfo, 0u);
  // Both results are zeroed before the call, so an address the export does not write reads as 0,
  // not as one from an earlier load.
  std::uint32_t name = 0;
  factory = 0;
  retrFuncResult =
      winload::callCdecl("_AVS_APE_RetrFunc", retrFunc,
                         {module, winload::addressOf(&name), winload::addressOf(&factory)});
  // The name is copied out of the DLL's memory and stays readable after an unload.
  listedName = name == 0 ? std::string() : winload::pointerAt<const char>(name);
  winload::callCdecl("_AVS_APE_SetExtInfo", setExtInfo, {0, winload::addressOf(hostRecord)});
}

void PluginTest::unload() {
  // Iterates over a copy, because destroy() erases from `alive`. The instances go first, as their
  // destructor is code inside the module.
  const std::vector<Effect> remaining = alive;
  for (Effect effect : remaining) destroy(effect);
  EXPECT_TRUE(winload::freeLibrary(module));
  module = 0;
}

Effect PluginTest::create() {
  const Effect effect = winload::callCdecl("the factory", factory, {0});
  if (effect != 0) alive.push_back(effect);
  return effect;
}

void PluginTest::destroy(Effect effect) {
  std::erase(alive, effect);
  winload::callThiscall("slot 0 (destructor)", slot(effect, 0), effect, {1});
}

// An instance begins with the address of its function table, whose entries are 4 bytes wide: index
// 3 is read at table + 12.
std::uint32_t PluginTest::slot(Effect effect, int index) {
  const std::uint32_t table = *winload::pointerAt<const std::uint32_t>(effect);
  return winload::pointerAt<const std::uint32_t>(table)[index];
}

std::int32_t PluginTest::runEffect(Effect effect) {
  return static_cast<std::int32_t>(winload::callThiscall("slot 1 (runEffect)", slot(effect, 1),
                                                         effect, {11, 22, 33, 44, 55, 66}));
}

std::uint32_t PluginTest::createConfigPage(Effect effect, std::uint32_t parent) {
  return winload::callThiscall("slot 2 (createConfigPage)", slot(effect, 2), effect,
                               {module, parent});
}

std::string PluginTest::description(Effect effect) {
  const std::uint32_t text =
      winload::callThiscall("slot 3 (getDescription)", slot(effect, 3), effect, {});
  return text == 0 ? std::string("<null>") : winload::pointerAt<const char>(text);
}

void PluginTest::loadSettings(Effect effect, std::vector<unsigned char> bytes) {
  winload::callThiscall(
      "slot 4 (loadSettings)", slot(effect, 4), effect,
      {winload::addressOf(bytes.data()), static_cast<std::uint32_t>(bytes.size())});
}

std::vector<unsigned char> PluginTest::saveSettings(Effect effect) {
  // The filler makes bytes that the slot counts but does not write show up as EE instead of
  // passing for zeros.
  std::vector<unsigned char> buffer(65536, 0xEE);
  const std::uint32_t length = winload::callThiscall("slot 5 (saveSettings)", slot(effect, 5),
                                                     effect, {winload::addressOf(buffer.data())});
  // A returned length beyond the buffer is cut to 65536, so resize() cannot append zeros the DLL
  // did not write.
  buffer.resize(std::min<std::size_t>(length, buffer.size()));
  return buffer;
}

std::string PluginTest::hostPath(const std::string& windowsPath) const {
  return winload::paths::toHostPath(windowsPath, std::string::npos).path;
}

}  // namespace quorvane::dll_testing
