// kernel32's vectored exception handlers and RaiseException. An exception
// raised here goes to the vectored handlers in order; one that answers
// EXCEPTION_CONTINUE_EXECUTION ends it and RaiseException returns. The
// frame-based (fs:[0]) handlers are not walked: an exception none of the
// vectored handlers takes is unhandled, and Windows would end the process.
#include <cstring>
#include <list>

#include "winload/loader/machine_call.h"
#include "winload/observed/faults.h"
#include "winload/win32/last_error.h"
#include "winload/win32/win32_modules.h"

namespace winload::kernel32 {

namespace {

constexpr DWORD contextFull = 0x10007;  // CONTEXT_i386 | CONTROL | INTEGER | SEGMENTS

#pragma pack(push, 1)
struct ExceptionRecord {
  DWORD code;
  DWORD flags;
  std::uint32_t nestedRecord;
  std::uint32_t address;
  DWORD numberParameters;
  std::uint32_t information[exception::maximumParameters];
};
struct ExceptionPointers {
  std::uint32_t record;
  std::uint32_t context;
};
#pragma pack(pop)
static_assert(sizeof(ExceptionRecord) == 80);
constexpr std::size_t x86ContextSize = 716;

struct Handler {
  std::uint32_t function;
};

std::list<Handler>& handlers() {
  static std::list<Handler> list;
  return list;
}

}  // namespace

void* WINAPI AddVectoredExceptionHandler(DWORD first, std::uint32_t function) {
  try {
    auto& list = handlers();
    auto where = first != 0 ? list.begin() : list.end();
    return &*list.insert(where, Handler{function});
  } catch (...) {
    return nullptr;
  }
}

ULONG_PTR WINAPI RemoveVectoredExceptionHandler(void* handle) {
  auto& list = handlers();
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (&*it == handle) {
      list.erase(it);
      return 1;
    }
  }
  return 0;
}

void WINAPI RaiseException(DWORD code, DWORD flags, DWORD count, const std::uint32_t* arguments) {
  ExceptionRecord record{};
  record.code = code;
  record.flags = flags & exception::noncontinuable;
  record.address = addressOf(__builtin_return_address(0));
  record.numberParameters = std::min(count, exception::maximumParameters);
  if (arguments != nullptr) std::memcpy(record.information, arguments, 4 * record.numberParameters);
  alignas(16) std::uint8_t context[x86ContextSize] = {};
  std::memcpy(context, &contextFull, sizeof contextFull);
  ExceptionPointers pointers{addressOf(&record), addressOf(context)};

  const std::list<Handler> snapshot = handlers();
  for (const Handler& handler : snapshot) {
    const auto answer = static_cast<LONG>(
        callStdcall("vectored exception handler", handler.function, {addressOf(&pointers)}));
    if (answer == exception::continueExecution) return;
  }
  char text[96];
  std::snprintf(text, sizeof text, "unhandled exception 0x%08X raised at 0x%08X", code,
                record.address);
  fatal(text);
}

}  // namespace winload::kernel32

namespace winload {

std::span<ApiEntry> kernel32ExceptionApis() {
  using namespace kernel32;
  static ApiEntry entries[] = {
      WINLOAD_API("KERNEL32.dll", AddVectoredExceptionHandler, stdcallFunction, minimal),
      WINLOAD_API("KERNEL32.dll", RemoveVectoredExceptionHandler, stdcallFunction, minimal),
      WINLOAD_API("KERNEL32.dll", RaiseException, stdcallFunction, minimal),
  };
  return entries;
}

}  // namespace winload
