/*
 * Provides 32-bit x86 code for tests: a compile function, an unrelated function and a caller that
 * records registers and stack around a call. mockHostCompile() hands out a copy of the first on
 * its own page. mock_checked_call puts known values into ebx, esi, edi and ebp, calls the target
 * and stores what it finds afterwards in CheckedCall, where a test can compare them.
 */
#include "testing/mock_host/mock_host_x86.h"

#include <sys/mman.h>

#include <cstddef>
#include <cstring>

// The assembly reaches the fields by number, such as [ecx+12] for result, so a change to the
// struct has to be made there as well.
static_assert(offsetof(CheckedCall, result) == 12);
static_assert(offsetof(CheckedCall, espAfter) == 32);
// Saved with the arguments already pushed. A cdecl target leaves them for its caller to remove, so
// espAfter then equals espBefore.
static_assert(offsetof(CheckedCall, espBefore) == 48);

// clang-format off
asm(R"(
    .intel_syntax noprefix
    .text

    # Copied to a page of its own, so it refers to nothing by relative address.
    .p2align 4
    .globl mock_host_compile_code
    .globl mock_host_compile_code_end
mock_host_compile_code:
    sub  esp, 0x18                   # 83 EC 18     the host's own first eight bytes
    push ebx                         # 53
    mov  ebx, [esp+0x20]             # 8B 5C 24 20  ebx = context
    push dword ptr [esp+0x24]        # code
    push ebx                         # context
    mov  eax, offset mockCompileBody
    call eax
    add  esp, 8
    pop  ebx
    add  esp, 0x18
    ret
mock_host_compile_code_end:

    .p2align 4
    .globl mock_other_function
mock_other_function:
    push ebp
    mov  ebp, esp
    push ebx
    push esi
    mov  eax, 7
    pop  esi
    pop  ebx
    pop  ebp
    ret

    .p2align 4
    .globl mock_checked_call
mock_checked_call:                   # cdecl (CheckedCall* call)
    push ebp
    push ebx
    push esi
    push edi
    mov  eax, [esp+20]               # the CheckedCall
    push eax                         # kept for afterwards, above the arguments
    push 0xCAFEBABE                  # a further argument
    push dword ptr [eax+8]           # code
    push dword ptr [eax+4]           # context
    mov  ecx, [eax]                  # target
    mov  [eax+48], esp               # esp before the call
    mov  ebx, 0x11111111
    mov  esi, 0x22222222
    mov  edi, 0x33333333
    mov  ebp, 0x44444444
    call ecx
    mov  ecx, [esp+12]               # the CheckedCall
    mov  [ecx+12], eax               # result
    mov  [ecx+16], ebx
    mov  [ecx+20], esi
    mov  [ecx+24], edi
    mov  [ecx+28], ebp
    mov  [ecx+32], esp               # esp after the call
    mov  eax, [esp]
    mov  [ecx+36], eax               # the context slot
    mov  eax, [esp+4]
    mov  [ecx+40], eax               # the code slot
    mov  eax, [esp+8]
    mov  [ecx+44], eax               # the further argument
    add  esp, 16                     # the caller removes its arguments (cdecl)
    pop  edi
    pop  esi
    pop  ebx
    pop  ebp
    ret
    .att_syntax prefix
)");
// clang-format on

extern "C" const unsigned char mock_host_compile_code[];
extern "C" const unsigned char mock_host_compile_code_end[];

HostCompile mockHostCompile() {
  // Runs once, so later calls return the same page, and with it whatever has been changed there. A
  // failed mapping is kept as null in the same way.
  static const HostCompile compile = [] {
    // The two labels enclose the function, so their distance is its length, which must fit the
    // 4096 bytes mapped below.
    const std::size_t size =
        static_cast<std::size_t>(mock_host_compile_code_end - mock_host_compile_code);
    void* page = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) return HostCompile{nullptr};
    std::memcpy(page, mock_host_compile_code, size);
    // Follows the copy, as the page can't be written from here on; code that patches the function
    // has to change the protection first.
    mprotect(page, 4096, PROT_READ | PROT_EXEC);
    return reinterpret_cast<HostCompile>(page);
  }();
  return compile;
}
