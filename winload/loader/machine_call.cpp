#include "winload/loader/machine_call.h"

#include <algorithm>
#include <cstddef>

#include "winload/loader/windows_threads.h"
#include "winload/observed/faults.h"

namespace {

// The record the machine code reads and fills; offsets are fixed below.
struct MachineCall {
  std::uint32_t target;              // 0
  std::uint32_t thisPointer;         // 4: loaded into ECX
  const std::uint32_t* arguments;    // 8
  std::uint32_t argumentCount;       // 12
  std::uint32_t eax;                 // 16: out
  std::uint32_t edx;                 // 20: out
  std::uint32_t bytesRemoved;        // 24: out, how far esp rose across the call
  std::uint32_t ebx, esi, edi, ebp;  // 28..40: out, as the callee left them
  std::uint32_t flags;               // 44: out, EFLAGS after the call
  std::uint32_t ownEsp;              // 48: scratch, esp before the arguments
  std::uint32_t espAtCall;           // 52: scratch, esp at the call
};
static_assert(offsetof(MachineCall, eax) == 16);
static_assert(offsetof(MachineCall, ebx) == 28);
static_assert(offsetof(MachineCall, flags) == 44);
static_assert(offsetof(MachineCall, espAtCall) == 52);

}  // namespace

// Calls nest (the DLL calls the loader, which calls the DLL's dialog
// procedure), so each thread's records in progress form a stack. The callee
// may leave any register wrong, so the record is found again through this
// stack, the thread's own (in glibc's thread storage, through gs, which
// Windows code leaves alone), rather than through a register or esp.
constexpr std::uint32_t maximumNesting = 64;
constexpr std::size_t maximumArguments = 16;
extern "C" {
__thread MachineCall* winload_calls_in_progress[maximumNesting];
__thread std::uint32_t winload_call_depth = 0;
void winload_machine_call(MachineCall* call);
}

// clang-format off
asm(R"(
    .intel_syntax noprefix
    .text
    .p2align 4
    .globl winload_machine_call
winload_machine_call:
    push ebp
    push ebx
    push esi
    push edi
    mov  esi, [esp+20]                   # the record
    mov  [esi+48], esp
    mov  eax, gs:[winload_call_depth@ntpoff]
    mov  gs:[winload_calls_in_progress@ntpoff+eax*4], esi
    inc  dword ptr gs:[winload_call_depth@ntpoff]
    mov  ecx, [esi+12]                   # push the arguments, last first
    mov  edx, [esi+8]
1:  test ecx, ecx
    jz   2f
    dec  ecx
    push dword ptr [edx+ecx*4]
    jmp  1b
2:  mov  [esi+52], esp
    mov  eax, [esi]                      # target
    mov  ecx, [esi+4]                    # this
    mov  ebx, 0xB0B0B0B0                 # the callee-saved registers, recognisable
    mov  edi, 0xD0D0D0D0
    mov  ebp, 0xE0E0E0E0
    mov  esi, 0x50505050
    cld
    call eax
    mov  ecx, gs:[winload_call_depth@ntpoff]
    dec  ecx
    mov  gs:[winload_call_depth@ntpoff], ecx
    mov  ecx, gs:[winload_calls_in_progress@ntpoff+ecx*4]
    mov  [ecx+16], eax
    mov  [ecx+20], edx
    mov  eax, esp
    sub  eax, [ecx+52]
    mov  [ecx+24], eax
    mov  [ecx+28], ebx
    mov  [ecx+32], esi
    mov  [ecx+36], edi
    mov  [ecx+40], ebp
    pushfd
    pop  dword ptr [ecx+44]
    cld
    mov  esp, [ecx+48]                   # back to this frame whatever the callee did
    pop  edi
    pop  esi
    pop  ebx
    pop  ebp
    ret
    .att_syntax prefix
)");
// clang-format on

namespace winload {

namespace {

constexpr std::uint32_t directionFlag = 0x400;

void checkConvention(const std::string& what, CallingConvention convention,
                     const MachineCall& call) {
  const std::uint32_t expectedRemoved =
      convention == CallingConvention::cdecl_ ? 0 : 4 * call.argumentCount;
  if (call.bytesRemoved != expectedRemoved) {
    recordFault(what + " removed " + std::to_string(call.bytesRemoved) +
                " bytes of arguments from the stack, the convention wants " +
                std::to_string(expectedRemoved));
  }
  if (call.ebx != 0xB0B0B0B0 || call.esi != 0x50505050 || call.edi != 0xD0D0D0D0 ||
      call.ebp != 0xE0E0E0E0) {
    recordFault(what + " did not keep the callee-saved registers ebx, esi, edi, ebp");
  }
  if ((call.flags & directionFlag) != 0)
    recordFault(what + " returned with the direction flag set");
}

}  // namespace

CallResult callWindowsCode(const std::string& what, CallingConvention convention,
                           std::uint32_t target, std::uint32_t thisPointer,
                           std::initializer_list<std::uint32_t> arguments) {
  attachCurrentThread();  // Windows code may read fs from its first instruction
  if (winload_call_depth >= maximumNesting) {
    fatal(what + ": calls into Windows code nested too deep");
  }
  // On the stack, not the heap: a thread that ends inside Windows code
  // (ExitThread) leaves this frame without unwinding it.
  std::uint32_t copy[maximumArguments];
  if (arguments.size() > maximumArguments) fatal(what + ": too many arguments");
  std::copy(arguments.begin(), arguments.end(), copy);
  MachineCall call{};
  call.target = target;
  call.thisPointer = thisPointer;
  call.arguments = copy;
  call.argumentCount = static_cast<std::uint32_t>(arguments.size());
  winload_machine_call(&call);
  checkConvention(what, convention, call);
  return {call.eax, call.edx};
}

}  // namespace winload

namespace winload {

std::uint32_t machineCallDepth() { return winload_call_depth; }

void abandonMachineCalls(std::uint32_t depth) {
  if (depth <= winload_call_depth) winload_call_depth = depth;
}

}  // namespace winload
