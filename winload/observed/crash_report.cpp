/*
 * Turns a fatal processor signal into one line on standard error and an exit with status 97.
 * Installing stores the describer and then points four signals at a shared handler, which takes
 * the instruction pointer from the saved machine context and asks the describer which module holds
 * it.
 */
#include "winload/observed/crash_report.h"

#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace winload {

namespace {

AddressDescriber describer = nullptr;

std::uint32_t address32(const void* pointer) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pointer));
}

void report(int signal, siginfo_t* info, void* context) {
  const auto* machine = static_cast<const ucontext_t*>(context);
  const std::uint32_t eip = static_cast<std::uint32_t>(machine->uc_mcontext.gregs[REG_EIP]);
  // The fixed text, a module name of at most 95 characters and the offset fit in 256 bytes, so
  // `length` stays the true length of the line.
  char text[256];
  int length =
      std::snprintf(text, sizeof text, "winload: signal %d at eip 0x%08X (fault address 0x%08X)",
                    signal, eip, address32(info->si_addr));
  char module[96];
  std::uint32_t offset = 0;
  if (describer != nullptr && describer(eip, module, sizeof module, offset)) {
    length += std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length),
                            " in %s+0x%X", module, offset);
  }
  length += std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length), "\n");
  ::write(2, text, static_cast<std::size_t>(length));
  // Ends at once, without running exit handlers that could touch state the crash left broken.
  _exit(97);
}

}  // namespace

void installCrashReport(AddressDescriber describe) {
  describer = describe;
  // Its own stack, so that a stack overflow is reported too.
  static char alternateStack[65536];
  stack_t stack{};
  stack.ss_sp = alternateStack;
  stack.ss_size = sizeof alternateStack;
  sigaltstack(&stack, nullptr);
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_sigaction = report;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE}) sigaction(signal, &action, nullptr);
}

}  // namespace winload
