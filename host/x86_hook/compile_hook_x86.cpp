// The compile hook for 32-bit x86: patches the host's code-compile entry so
// that every compile call passes through translateForCompile.
//
// The host's compile entry is a cdecl function of two stack arguments,
// (context, code), whose first eight bytes are the restore sequence below.
// installCompileHook overwrites them with the patch, which calls our
// trampoline; the trampoline translates the code, rebuilds the host's frame
// with the translated text, runs the three displaced instructions and
// continues in the host's function. The host's function then returns into our
// return stub, which frees the translated text and returns to the host's
// caller.
//
// Invariants:
// - Only a target that holds the restore sequence is ever written, and only
//   after its memory was found readable and compared; removal writes only
//   where our patch stands. Anything else is left alone, the outcome says
//   why, and the translator simply stays out of the compile path.
// - PluginState::hookTarget names a target only while our patch stands
//   there.
// - Every value a compile call needs later (its return address, the host's
//   text, the text handed to the host) lives in that call's own stack frame,
//   so calls on different threads, or nested on one thread, never mix them.
// - Nothing here throws; the C++ side of the trampoline calls only functions
//   that never throw.
//
// The Windows and the Linux builds differ only in the assembler's symbol
// names and in the page-protection calls behind platform::*CodeProtection.
#include <cstdint>
#include <cstring>

#include "host/interface/host_interface.h"
#include "host/plugin/compile_entry.h"
#include "host/plugin/compile_hook.h"
#include "host/plugin/platform.h"

#if !defined(__i386__)
#error "The compile hook patches 32-bit x86 code; other builds use the recorder."
#endif

namespace quorvane {

namespace {

// The host function's own first eight bytes, written back on removal.
struct RestoreSequence {
  std::uint8_t bytes[8] = {
      0x83, 0xEC, 0x18,        // sub  esp, 18h
      0x53,                    // push ebx
      0x8B, 0x5C, 0x24, 0x20,  // mov  ebx, [esp+20h]
  };
};

// What the patch puts in their place.
#pragma pack(push, 1)
struct PatchSequence {
  std::uint8_t movEax = 0xB8;              // mov  eax, imm32
  std::uint32_t trampoline = 0;            //      imm32 = address of the trampoline
  std::uint8_t callEax[2] = {0xFF, 0xD0};  // call eax   (pushes target + 7)
  std::uint8_t nop = 0x90;                 // nop        (target + 7: where the host's code resumes)
};
#pragma pack(pop)

static_assert(sizeof(RestoreSequence) == 8);
static_assert(sizeof(PatchSequence) == 8);
constexpr std::size_t patchLength = 8;

}  // namespace

}  // namespace quorvane

// ---- The machine-level part ----
//
// On entry to the trampoline the stack holds, from esp upwards:
//   [esp+0]  target + 7      pushed by the patch's call
//   [esp+4]  host return     the host caller's return address
//   [esp+8]  context         the host's first argument
//   [esp+12] code            the host's second argument
//   ...      further arguments, never touched
// The trampoline leaves all of that in place and builds, below it, the frame
// the host's function expects, with the return stub as its return address:
//   [esp+0]  return stub
//   [esp+4]  context         (copy)
//   [esp+8]  text for the host
// so when the host's function returns into the stub, esp points at the
// copied context and everything the stub needs sits at fixed offsets above.

#if defined(_WIN32)
#define QUORVANE_ASM_NAME(name) "_" #name
#define QUORVANE_ASM_CALLED  // a DLL's functions are called directly anyway
#else
#define QUORVANE_ASM_NAME(name) #name
// Hidden, so the assembler's direct call needs no procedure linkage table.
#define QUORVANE_ASM_CALLED __attribute__((visibility("hidden")))
#endif

extern "C" {
void quorvane_compile_trampoline();
void quorvane_compile_return_stub();

// The C++ side of the trampoline and the stub. The host's stack is only
// 4-byte aligned, so both realign it for the compiled code they run.
__attribute__((force_align_arg_pointer, cdecl)) QUORVANE_ASM_CALLED const char*
quorvane_hook_translate(std::uint32_t context, const char* code) noexcept {
  return quorvane::translateForCompile(context, code);
}

__attribute__((force_align_arg_pointer, cdecl)) QUORVANE_ASM_CALLED void quorvane_hook_release(
    const char* handedOut, const char* hostCode) noexcept {
  quorvane::releaseCompileBuffer(handedOut, hostCode);
}
}

// clang-format off
asm(R"(
    .intel_syntax noprefix
    .text
    .p2align 4
    .globl )" QUORVANE_ASM_NAME(quorvane_compile_trampoline) R"(
)" QUORVANE_ASM_NAME(quorvane_compile_trampoline) R"(:
    push dword ptr [esp+12]          # copy code
    push dword ptr [esp+12]          # copy context
    call )" QUORVANE_ASM_NAME(quorvane_hook_translate) R"(
    mov  [esp+4], eax                # the copy's code becomes the text for the host
    mov  ecx, [esp+8]                # target + 7, where the host's function resumes
    call 1f                          # push the return stub's address without an
1:  add  dword ptr [esp], offset )" QUORVANE_ASM_NAME(quorvane_compile_return_stub) R"( - 1b
                                     # absolute relocation in the code
    sub  esp, 0x18                   # the three displaced instructions, exactly
    push ebx                         #   as the host's function would run them:
    mov  ebx, [esp+0x20]             #   ebx = context
    jmp  ecx                         # on to the nop at target + 7

    .p2align 4
    .globl )" QUORVANE_ASM_NAME(quorvane_compile_return_stub) R"(
)" QUORVANE_ASM_NAME(quorvane_compile_return_stub) R"(:
    # [esp] copied context, [esp+4] text for the host, [esp+8] target + 7,
    # [esp+12] host return, [esp+16] context, [esp+20] the host's code
    pushfd
    pushad                           # every register as the host's function left it
    push dword ptr [esp+56]          # the host's code
    push dword ptr [esp+44]          # the text handed to the host
    call )" QUORVANE_ASM_NAME(quorvane_hook_release) R"(
    add  esp, 8
    popad
    popfd
    add  esp, 12                     # drop the copied frame and target + 7
    ret                              # to the host caller, esp as a plain return leaves it
    .att_syntax prefix
)");
// clang-format on

namespace quorvane {

namespace {

PatchSequence ourPatch() {
  PatchSequence patch;
  patch.trampoline =
      static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&quorvane_compile_trampoline));
  return patch;
}

bool isReadable(std::uint32_t target) {
  platform::Protection protection = 0;
  return platform::queryCodeProtection(reinterpret_cast<const void*>(target), patchLength,
                                       protection) &&
         platform::isReadable(protection);
}

// Only after isReadable.
bool holds(std::uint32_t target, const void* bytes) {
  return std::memcmp(reinterpret_cast<const void*>(target), bytes, patchLength) == 0;
}

bool write(std::uint32_t target, const void* bytes) {
  void* address = reinterpret_cast<void*>(target);
  platform::Protection previous = 0;
  if (!platform::makeCodeWritable(address, patchLength, previous)) return false;
  std::memcpy(address, bytes, patchLength);
  platform::restoreCodeProtection(address, patchLength, previous);
  return true;
}

}  // namespace

HookOutcome installCompileHook(PluginState& state) {
  const std::uint32_t target = compileEntryOf(state.hostExtInfo);
  if (target == 0) return HookOutcome::NoHostRecord;
  if (!isReadable(target)) return HookOutcome::NotReadable;
  const PatchSequence patch = ourPatch();
  if (holds(target, &patch)) {
    state.hookTarget = target;
    return HookOutcome::AlreadyInstalled;
  }
  if (!holds(target, RestoreSequence().bytes)) return HookOutcome::ForeignBytes;
  if (!write(target, &patch)) return HookOutcome::NotWritable;
  state.hookTarget = target;
  return HookOutcome::Installed;
}

HookOutcome removeCompileHook(PluginState& state) {
  if (state.hookTarget == 0) return HookOutcome::NotInstalled;
  const std::uint32_t target = state.hookTarget;
  if (!isReadable(target)) return HookOutcome::NotReadable;
  const PatchSequence patch = ourPatch();
  // Someone else's bytes now: they are not ours to restore, and the patch
  // that was recorded is gone.
  if (!holds(target, &patch)) {
    state.hookTarget = 0;
    return HookOutcome::ForeignBytes;
  }
  if (!write(target, RestoreSequence().bytes)) return HookOutcome::NotWritable;
  state.hookTarget = 0;
  return HookOutcome::Removed;
}

}  // namespace quorvane
