/*
 * Gives tests temporary folders, plain file access and calls into an effect through its table of
 * function pointers. Each slot function casts the entry at a fixed index to that slot's signature
 * and passes the instance as an explicit first argument. Index and signature must match the
 * interface's layout, since the casts keep the compiler from checking either.
 */
#include "testing/mock_host/host_calls.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace quorvane::testing {

TempDir::TempDir() {
  // A writable array, because mkdtemp puts the chosen name in place of the X's.
  char pattern[] = "/tmp/quorvane-test-XXXXXX";
  const char* made = ::mkdtemp(pattern);
  if (made == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = made;
}

TempDir::~TempDir() {
  // With an error code a failed removal is not thrown, which would end the program when it left
  // the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::win32(const std::string& name) const {
  std::string path = name.empty() ? path_ : path_ + "/" + name;
  // No drive letter is added: "a.ini" in /tmp/x becomes \tmp\x\a.ini.
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

std::string fileBytes(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  if (!in) return "<missing>";
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::string& hostPath, const std::string& bytes) {
  // The temporary stream is closed at the end of this statement, so the bytes are written out
  // before the function returns.
  std::ofstream(hostPath, std::ios::binary) << bytes;
}

bool exists(const std::string& hostPath) { return std::filesystem::exists(hostPath); }

namespace slot {

namespace {

// The address in the instance's table of slots, as the host finds it.
template <typename Function>
Function slotAt(HostEffectBase* effect, int index) {
  // The instance starts with the pointer to its table, so its first word is read as that pointer.
  void** table = *reinterpret_cast<void***>(effect);
  return reinterpret_cast<Function>(table[index]);
}

}  // namespace

void destroy(HostEffectBase* effect, std::uint32_t flags) {
  using Slot = void(QUORVANE_THISCALL*)(HostEffectBase*, std::uint32_t);
  slotAt<Slot>(effect, 0)(effect, flags);
}

std::int32_t runEffect(HostEffectBase* effect) {
  using Slot =
      std::int32_t(QUORVANE_THISCALL*)(HostEffectBase*, std::uint32_t, std::uint32_t, std::uint32_t,
                                       std::uint32_t, std::uint32_t, std::uint32_t);
  return slotAt<Slot>(effect, 1)(effect, 11, 22, 33, 44, 55, 66);
}

WindowHandle createConfigPage(HostEffectBase* effect, ModuleHandle module, WindowHandle parent) {
  using Slot = WindowHandle(QUORVANE_THISCALL*)(HostEffectBase*, ModuleHandle, WindowHandle);
  return slotAt<Slot>(effect, 2)(effect, module, parent);
}

const char* getDescription(HostEffectBase* effect) {
  using Slot = const char*(QUORVANE_THISCALL*)(HostEffectBase*);
  return slotAt<Slot>(effect, 3)(effect);
}

void loadSettings(HostEffectBase* effect, unsigned char* data, std::int32_t length) {
  using Slot = void(QUORVANE_THISCALL*)(HostEffectBase*, unsigned char*, std::int32_t);
  slotAt<Slot>(effect, 4)(effect, data, length);
}

void loadSettings(HostEffectBase* effect, const std::vector<unsigned char>& data) {
  // The slot takes a pointer to writable bytes, so it gets a copy and the caller's data stays as
  // it was.
  std::vector<unsigned char> copy = data;
  loadSettings(effect, copy.data(), static_cast<std::int32_t>(copy.size()));
}

std::vector<unsigned char> saveSettings(HostEffectBase* effect) {
  using Slot = std::int32_t(QUORVANE_THISCALL*)(HostEffectBase*, unsigned char*);
  // The slot is told no size, so the settings must fit these 65536 bytes. Bytes it skips within
  // the returned length show up as 0xEE rather than as a plausible zero.
  std::vector<unsigned char> buffer(65536, 0xEE);
  const std::int32_t length = slotAt<Slot>(effect, 5)(effect, buffer.data());
  buffer.resize(static_cast<std::size_t>(length));
  return buffer;
}

}  // namespace slot

}  // namespace quorvane::testing
