// Calls into the plug-in as the host makes them: the effect interface's
// slots by number through the instance's table, and real temporary folders
// for the files the plug-in reads and writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/interface/host_interface.h"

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

}  // namespace quorvane::testing
