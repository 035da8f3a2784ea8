// The real quorvane.ape, loaded by the Windows DLL loader into a temporary
// drive C: (the DLL sits in C:\Host\Plugins) and driven as the host drives
// it: through its exports, the factory and the effect's slots, each called
// in machine code with the host's convention and argument count. A test
// fails if the loader recorded any fault (a convention broken, a bad free),
// if the DLL wrote to its console, or if the DLL is missing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/mock_host/host_calls.h"
#include "winload/observed/holdings.h"

namespace quorvane::dll_testing {

using Effect = std::uint32_t;  // an instance's address in the DLL's heap

// The switches of a preset record, then the global code.
struct Record {
  std::int32_t translation = 0;
  std::int32_t logging = 0;
  std::int32_t firstLevel = 0;
  std::int32_t commentCodes = 1;
  std::string globalCode = std::string();
};
std::vector<unsigned char> bytesOf(const Record& record);
Record recordOf(const std::vector<unsigned char>& bytes);

// The plug-in the tests load: the environment's QUORVANE_PLUGIN_DLL when set
// (scripts/mutate-dll.py runs the tests on changed copies), else the one the
// build names.
std::string pluginDll();

// The DLL's Windows: the loader's KERNEL32.dll, USER32.dll and msvcrt.dll,
// registered once for the test program.
void registerWindowsModules();

class PluginTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Loads the DLL (again), at `base` or where the loader chooses, and hands
  // it the host's record through its exports.
  void load(std::uint32_t base = 0);
  // Destroys what is alive and unloads the DLL.
  void unload();

  Effect create();
  // Slot 0 with the flag that frees the instance's memory.
  void destroy(Effect effect);

  // The slots.
  static std::uint32_t slot(Effect effect, int index);
  std::int32_t runEffect(Effect effect);
  std::uint32_t createConfigPage(Effect effect, std::uint32_t parent);
  std::string description(Effect effect);
  void loadSettings(Effect effect, std::vector<unsigned char> bytes);
  std::vector<unsigned char> saveSettings(Effect effect);

  // Switches on what a preset record sets, through slot 4 of `effect`.
  void setSwitches(Effect effect, const Record& record) { loadSettings(effect, bytesOf(record)); }

  // Host paths of the drive's folders and files.
  std::string hostPath(const std::string& windowsPath) const;
  std::string iniPath() const { return hostPath("C:\\Host\\Plugins\\quorvane.ini"); }

  testing::TempDir drive;
  std::string dllWindowsPath = "C:\\Host\\Plugins\\quorvane.ape";
  std::uint32_t module = 0;
  std::uint32_t factory = 0;
  std::uint32_t retrFuncResult = 0;
  std::string listedName;
  // The host's record of services; the compile entry is its eighth field.
  std::uint32_t hostRecord[8] = {};
  std::vector<Effect> alive;
  // What the process held before the DLL was first loaded: after every
  // unload it holds no more (observed/holdings.h).
  winload::Holdings heldBefore;
};

}  // namespace quorvane::dll_testing
