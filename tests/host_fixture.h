// Drives the plug-in as the host does: through the two exports, the factory
// and the effect interface's slots by number, with the ini file and the logs
// in a real temporary folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/host_interface.h"

namespace quorvane::testing {

// A real folder under /tmp, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // The folder, or a name in it, written as a Win32 path ("\" separators).
  std::string win32(const std::string& name = "") const;

 private:
  std::string path_;
};

// The file's bytes, or "<missing>" when there is no such file.
std::string fileBytes(const std::string& hostPath);
void writeBytes(const std::string& hostPath, const std::string& bytes);
bool exists(const std::string& hostPath);

// The effect interface's slots, called by number as the host calls them.
namespace slot {
void destroy(HostEffectBase* effect, std::uint32_t flags);
std::int32_t runEffect(HostEffectBase* effect);
WindowHandle createConfigPage(HostEffectBase* effect, ModuleHandle module, WindowHandle parent);
const char* getDescription(HostEffectBase* effect);
void loadSettings(HostEffectBase* effect, const std::vector<unsigned char>& data);
void loadSettings(HostEffectBase* effect, unsigned char* data, std::int32_t length);
std::vector<unsigned char> saveSettings(HostEffectBase* effect);
}  // namespace slot

// Makes the stand-in's dialogs 109 and 110 from the resource script, so that
// pages have exactly the controls the plug-in ships.
void defineDialogsFromResourceScript();

// A loaded plug-in whose library file sits in a temporary folder. Instances
// that a test leaves alive are destroyed at the end, and the process-wide
// settings are put back to their load values.
class HostFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new instance from the factory, as the host creates one.
  HostEffectBase* create();
  // Destroys through slot 0 with the flag that frees the memory.
  void destroy(HostEffectBase* effect);

  std::string iniPath() const { return library.path() + "/quorvane.ini"; }

  TempDir library;
  ComponentFactory factory = nullptr;
  const char* listedName = nullptr;
  std::int32_t retrFuncResult = 0;
  std::uint32_t hostRecord[8] = {};

 private:
  std::vector<HostEffectBase*> alive_;
};

}  // namespace quorvane::testing
