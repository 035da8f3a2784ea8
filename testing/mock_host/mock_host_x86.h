// A stand-in for the host's 32-bit x86 code: a compile entry that begins with
// exactly the host's eight bytes, a function that begins otherwise, and a
// caller that calls a compile entry the way the host's code does, with its
// registers set to known values.
#pragma once

#include <cstdint>

extern "C" {

// A function whose first bytes are not the host's (push ebp; mov ebp, esp...).
int mock_other_function(std::uint32_t context, const char* code);

// What mock_host_compile does with its arguments; the test defines it.
int mockCompileBody(std::uint32_t context, const char* code);

// One call of `target(context, code, further)` with ebx, esi, edi and ebp set
// to the canaries below, and what the caller saw afterwards.
struct CheckedCall {
  // In:
  void* target;
  std::uint32_t context;
  const char* code;
  // Out:
  std::uint32_t result;
  std::uint32_t ebx, esi, edi, ebp;
  std::uint32_t espAfter;                            // esp right after the call returned
  std::uint32_t contextSlot, codeSlot, furtherSlot;  // the argument slots afterwards
  std::uint32_t espBefore;                           // esp right before the call
};
void mock_checked_call(CheckedCall* call);

}  // extern "C"

// The host's compile entry: cdecl (context, code). After its first eight
// bytes it hands both arguments to mockCompileBody and returns its result.
// It lives in a page of its own, mapped readable and executable as the
// host's loaded code is.
using HostCompile = int (*)(std::uint32_t context, const char* code);
HostCompile mockHostCompile();

inline constexpr std::uint32_t canaryEbx = 0x11111111;
inline constexpr std::uint32_t canaryEsi = 0x22222222;
inline constexpr std::uint32_t canaryEdi = 0x33333333;
inline constexpr std::uint32_t canaryEbp = 0x44444444;
inline constexpr std::uint32_t furtherArgument = 0xCAFEBABE;
