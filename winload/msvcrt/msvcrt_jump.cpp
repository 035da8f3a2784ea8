// msvcrt's _setjmp3 and longjmp, in machine code, with msvcrt's jump buffer:
// the callee-saved registers, esp and the return address, and the frame
// handler chain (fs:[0]) as it was. longjmp puts the chain back as it was at
// _setjmp3; it does not run the frame handlers it skips.
#include "winload/msvcrt/msvcrt_module.h"

extern "C" {
void winload_setjmp3();
void winload_longjmp();
}

// The buffer: [0] ebp, [4] ebx, [8] edi, [12] esi, [16] esp after the
// return, [20] return address, [24] fs:[0], [28] try level.
// clang-format off
asm(R"(
    .intel_syntax noprefix
    .text
    .p2align 4
    .globl winload_setjmp3
winload_setjmp3:                     # cdecl int _setjmp3(jmp_buf, int count, ...)
    mov  edx, [esp+4]
    mov  [edx], ebp
    mov  [edx+4], ebx
    mov  [edx+8], edi
    mov  [edx+12], esi
    lea  eax, [esp+4]
    mov  [edx+16], eax
    mov  eax, [esp]
    mov  [edx+20], eax
    mov  eax, fs:[0]
    mov  [edx+24], eax
    mov  dword ptr [edx+28], -1
    xor  eax, eax
    ret

    .p2align 4
    .globl winload_longjmp
winload_longjmp:                     # cdecl void longjmp(jmp_buf, int value)
    mov  edx, [esp+4]
    mov  eax, [esp+8]
    test eax, eax
    jnz  1f
    inc  eax                         # _setjmp3 then returns 1, never 0
1:  mov  ecx, [edx+24]
    mov  fs:[0], ecx
    mov  ebp, [edx]
    mov  ebx, [edx+4]
    mov  edi, [edx+8]
    mov  esi, [edx+12]
    mov  esp, [edx+16]
    jmp  dword ptr [edx+20]
    .att_syntax prefix
)");
// clang-format on

namespace winload {

std::span<ApiEntry> msvcrtJumpApis() {
  static ApiEntry entries[] = {
      {"msvcrt.dll", "_setjmp3", reinterpret_cast<const void*>(&winload_setjmp3),
       ApiKind::cdeclFunction, Fidelity::minimal},
      {"msvcrt.dll", "longjmp", reinterpret_cast<const void*>(&winload_longjmp),
       ApiKind::cdeclFunction, Fidelity::minimal},
  };
  return entries;
}

}  // namespace winload
