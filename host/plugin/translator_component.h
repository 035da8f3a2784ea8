// The effect instance the host creates for every place of the plug-in in a
// preset. It draws nothing: its presence puts the translator into the host's
// compile path, and it carries the settings page and the preset data.
//
// One instance at a time holds the active role. The first one created while
// the role is free takes it at construction, sets the switches to their
// defaults, reads the log directory from the ini file and installs the
// compile hook. When the active instance goes while others remain, the next
// one whose runEffect is called takes the role over, without any set-up. The
// last instance to go removes the hook.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <new>

#include "host/interface/host_interface.h"
#include "host/plugin/plugin_state.h"

namespace quorvane {

// The name a preset shows for the effect, and the one the host lists.
inline constexpr char effectDescription[] = "Misc / Nimbrell Automation";
inline constexpr char effectListName[] = "Misc: Nimbrell Automation";

class TranslatorComponent final : public HostEffectBase {
 public:
  TranslatorComponent();

  void QUORVANE_THISCALL destroy(std::uint32_t flags) override;
  std::int32_t QUORVANE_THISCALL runEffect(std::uint32_t value1, std::uint32_t value2,
                                           std::uint32_t value3, std::uint32_t value4,
                                           std::uint32_t value5, std::uint32_t value6) override;
  WindowHandle QUORVANE_THISCALL createConfigPage(ModuleHandle module,
                                                  WindowHandle parentWindow) override;
  const char* QUORVANE_THISCALL getDescription() override;
  void QUORVANE_THISCALL loadSettings(unsigned char* data, std::int32_t length) override;
  std::int32_t QUORVANE_THISCALL saveSettings(unsigned char* data) override;

  bool isActive() const { return active_ != 0; }

  // The factory's allocation reports a lack of memory as null without
  // throwing: in the DLL the first exception thrown without memory recurses
  // (libstdc++'s emergency pool locks a winpthreads mutex whose lazy
  // initialisation allocates, fails and throws again) until the stack runs
  // out.
  static void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size);
  }
  static void* operator new(std::size_t size) {
    if (void* memory = std::malloc(size)) return memory;
    throw std::bad_alloc();
  }
  static void* operator new(std::size_t, void* place) noexcept { return place; }
  static void operator delete(void* memory) noexcept { std::free(memory); }

 private:
  // Only slot 0 destroys an instance.
  ~TranslatorComponent();

  void takeActiveRoleAndSetUp(PluginState& state);

  std::uint8_t active_ = 0;
};

}  // namespace quorvane
