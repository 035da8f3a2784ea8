// Every call from the loader (or a test standing in for the host) into the
// DLL's code goes through here. The call is made in machine code, with the
// stack arguments pushed as the convention says, `this` in ECX for thiscall,
// and known values in the callee-saved registers. Afterwards the bytes the
// callee removed from the stack, the callee-saved registers and the
// direction flag are checked, and any break of the convention is recorded as
// a fault: a slot that pops the wrong number of arguments is found here, not
// by a crash somewhere later.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "winload/loader/win32_types.h"

namespace winload {

enum class CallingConvention {
  cdecl_,     // the caller removes the arguments
  stdcall_,   // the callee removes them
  thiscall_,  // the callee removes them; `this` in ECX
};

struct CallResult {
  std::uint32_t eax = 0;
  std::uint32_t edx = 0;
};

// Calls `target` with the arguments (each a 32-bit stack slot, first argument
// first). `what` names the call in a recorded fault.
CallResult callWindowsCode(const std::string& what, CallingConvention convention,
                           std::uint32_t target, std::uint32_t thisPointer,
                           std::initializer_list<std::uint32_t> arguments);

inline std::uint32_t callCdecl(const std::string& what, std::uint32_t target,
                               std::initializer_list<std::uint32_t> arguments) {
  return callWindowsCode(what, CallingConvention::cdecl_, target, 0, arguments).eax;
}
inline std::uint32_t callStdcall(const std::string& what, std::uint32_t target,
                                 std::initializer_list<std::uint32_t> arguments) {
  return callWindowsCode(what, CallingConvention::stdcall_, target, 0, arguments).eax;
}
inline std::uint32_t callThiscall(const std::string& what, std::uint32_t target,
                                  std::uint32_t thisPointer,
                                  std::initializer_list<std::uint32_t> arguments) {
  return callWindowsCode(what, CallingConvention::thiscall_, target, thisPointer, arguments).eax;
}

// How deep the calling thread's calls into Windows code nest, and the
// forgetting of those above `depth` when the thread leaves them without
// returning (ExitThread).
std::uint32_t machineCallDepth();
void abandonMachineCalls(std::uint32_t depth);

}  // namespace winload
