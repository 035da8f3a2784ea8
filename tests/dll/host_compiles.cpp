#include "host_compiles.h"

#include <mutex>

#include "winload/loader/windows_threads.h"
#include "winload/msvcrt/crt_heap.h"

namespace quorvane::dll_testing {

std::vector<SeenCompile>& seenCompiles() {
  static std::vector<SeenCompile> seen;
  return seen;
}

std::uint32_t resultFor(std::uint32_t context) { return context ^ 0x5A5A0000u; }

std::vector<std::uint8_t> compileEntryBytes() {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(mockHostCompile());
  return {bytes, bytes + 8};
}

CheckedCall compileThroughHost(std::uint32_t context, const char* code) {
  // Every thread of the host is a Windows thread from its start: the DLL
  // has heard DLL_THREAD_ATTACH before the thread's first compile.
  winload::attachCurrentThread();
  CheckedCall call{};
  call.target = reinterpret_cast<void*>(mockHostCompile());
  call.context = context;
  call.code = code;
  mock_checked_call(&call);
  return call;
}

}  // namespace quorvane::dll_testing

namespace {
// Compiles may come from several threads at once.
std::mutex seenLock;
}  // namespace

extern "C" int mockCompileBody(std::uint32_t context, const char* code) {
  const std::lock_guard<std::mutex> guard(seenLock);
  quorvane::dll_testing::seenCompiles().push_back(
      {context, code, code == nullptr ? std::string("<null>") : std::string(code),
       winload::crt_heap::blockId(code)});
  return static_cast<int>(quorvane::dll_testing::resultFor(context));
}
