// What the plug-in relies on from the host: the record of services handed to
// _AVS_APE_SetExtInfo and the effect interface every effect implements.
//
// The host is built with Microsoft's compiler. Its effect interface is a table
// of six slots, all thiscall (`this` in ECX, the callee pops the stack
// arguments). Slot 0 is a "scalar deleting destructor" that takes one flags
// argument. A C++ virtual destructor compiled by g++ would take two slots and
// shift every later one, so no class in this hierarchy has one: slot 0 is an
// ordinary virtual member that takes the flags.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/interface/handles.h"

// The 32-bit x86 conventions the host uses. i686 mingw already makes member
// functions thiscall; i386 Linux g++ does not, and the plug-in's code is also
// built there to run the compile hook under emulation.
#if defined(__i386__)
#define QUORVANE_THISCALL __attribute__((thiscall))
#define QUORVANE_CDECL __attribute__((cdecl))
#else
#define QUORVANE_THISCALL
#define QUORVANE_CDECL
#endif

namespace quorvane {

// The host's record of services. It is read as 32-bit fields; the only one
// used is the address of the host's code-compile entry.
struct HostExtInfo {
  std::uint32_t otherServices[7];
  std::uint32_t compileEntry;
};
static_assert(offsetof(HostExtInfo, compileEntry) == 28);

// The address of the host's code-compile entry, or 0 without a record.
inline std::uint32_t compileEntryOf(const HostExtInfo* info) {
  return info == nullptr ? 0 : info->compileEntry;
}

// The bit of slot 0's flags that asks for the memory to be freed as well.
inline constexpr std::uint32_t freeMemoryFlag = 1;

// The host's effect interface, slot by slot in table order. The base answers
// what the host expects of an effect that does not provide an operation.
class HostEffectBase {
 public:
  // Slot 0: the scalar deleting destructor.
  virtual void QUORVANE_THISCALL destroy(std::uint32_t flags) = 0;
  // Slot 1: the host passes six values; an effect that draws would use them.
  virtual std::int32_t QUORVANE_THISCALL runEffect(std::uint32_t value1, std::uint32_t value2,
                                                   std::uint32_t value3, std::uint32_t value4,
                                                   std::uint32_t value5, std::uint32_t value6) = 0;
  // Slot 2: the settings page, a child window of `parentWindow`.
  virtual WindowHandle QUORVANE_THISCALL createConfigPage(ModuleHandle /*module*/,
                                                          WindowHandle /*parentWindow*/) {
    return nullptr;
  }
  // Slot 3: the effect's name as the host shows it in a preset.
  virtual const char* QUORVANE_THISCALL getDescription() = 0;
  // Slot 4: the bytes saveSettings once wrote, handed back with a preset.
  virtual void QUORVANE_THISCALL loadSettings(unsigned char* /*data*/, std::int32_t /*length*/) {}
  // Slot 5: writes the preset bytes into the host's buffer; their length.
  virtual std::int32_t QUORVANE_THISCALL saveSettings(unsigned char* /*data*/) { return 0; }

 protected:
  HostEffectBase() = default;
  // Not virtual and not public: instances are destroyed through slot 0 only.
  ~HostEffectBase() = default;
  HostEffectBase(const HostEffectBase&) = delete;
  HostEffectBase& operator=(const HostEffectBase&) = delete;
};

// The factory the host receives from _AVS_APE_RetrFunc.
using ComponentFactory = HostEffectBase*(QUORVANE_CDECL*)(char* nameBuffer);

}  // namespace quorvane
