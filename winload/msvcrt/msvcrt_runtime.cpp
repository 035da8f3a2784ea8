// msvcrt's runtime support: the initializer tables, the internal locks,
// errno, the "C" locale, the calls that end the process, and threads.
#include <climits>
#include <condition_variable>
#include <mutex>
#include <string>

#include "winload/loader/machine_call.h"
#include "winload/loader/process_identity.h"
#include "winload/loader/win32_types.h"
#include "winload/msvcrt/crt_errno.h"
#include "winload/msvcrt/msvcrt_module.h"
#include "winload/observed/faults.h"
#include "winload/win32/threads.h"

namespace winload::msvcrt {

namespace {

constexpr int lockCount = 36;  // msvcrt's _TOTAL_LOCKS
constexpr int lcAll = 0;
constexpr int lcMax = 5;  // LC_TIME

// msvcrt's internal locks are critical sections: a thread holds one as
// often as it took it, and another waits.
struct InternalLock {
  std::uint32_t owner = 0;
  int depth = 0;
};
InternalLock locks[lockCount];

std::mutex& locksGuard() {
  static std::mutex mutex;
  return mutex;
}

std::condition_variable& lockLeft() {
  static std::condition_variable left;
  return left;
}

}  // namespace

// msvcrt's struct lconv.
struct CrtLconv {
  const char* decimalPoint;
  const char* thousandsSeparator;
  const char* grouping;
  const char* internationalCurrencySymbol;
  const char* currencySymbol;
  const char* monetaryDecimalPoint;
  const char* monetaryThousandsSeparator;
  const char* monetaryGrouping;
  const char* positiveSign;
  const char* negativeSign;
  char numbers[8];  // int_frac_digits ... n_sign_posn
};
static_assert(sizeof(CrtLconv) == 48);

int __mb_cur_max = 1;  // the "C" locale has one byte per character

// Calls every non-null entry of [begin, end), in order (the C and C++
// initializers of the DLL's runtime).
void CRTAPI _initterm(const std::uint32_t* begin, const std::uint32_t* end) {
  for (const std::uint32_t* entry = begin; entry < end; ++entry) {
    if (*entry != 0) callCdecl("an _initterm entry", *entry, {});
  }
}

void CRTAPI _lock(int number) {
  if (number < 0 || number >= lockCount) {
    recordFault("_lock(" + std::to_string(number) + ") of no msvcrt lock");
    return;
  }
  std::unique_lock<std::mutex> guard(locksGuard());
  InternalLock& lock = locks[number];
  lockLeft().wait(guard, [&] { return lock.depth == 0 || lock.owner == currentThreadId(); });
  lock.owner = currentThreadId();
  ++lock.depth;
}

void CRTAPI _unlock(int number) {
  const std::lock_guard<std::mutex> guard(locksGuard());
  if (number < 0 || number >= lockCount || locks[number].depth == 0 ||
      locks[number].owner != currentThreadId()) {
    recordFault("_unlock(" + std::to_string(number) + ") of a lock this thread does not hold");
    return;
  }
  if (--locks[number].depth == 0) {
    locks[number].owner = 0;
    lockLeft().notify_all();
  }
}

int* CRTAPI _errno() { return &crtErrno(); }

// Only the "C" locale exists here: asking for it, or asking which one is set,
// answers "C"; any other locale cannot be set (null, as for an unknown name).
char* CRTAPI setlocale(int category, const char* locale) {
  static char cLocale[] = "C";
  if (category < lcAll || category > lcMax) return nullptr;
  if (locale == nullptr || std::string(locale) == "C") return cLocale;
  return nullptr;
}

CrtLconv* CRTAPI localeconv() {
  static CrtLconv c = {
      ".",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      {CHAR_MAX, CHAR_MAX, CHAR_MAX, CHAR_MAX, CHAR_MAX, CHAR_MAX, CHAR_MAX, CHAR_MAX}};
  return &c;
}

[[noreturn]] void CRTAPI _amsg_exit(int code) {
  fatal("the DLL's runtime gave up with _amsg_exit(" + std::to_string(code) + ")");
}

[[noreturn]] void CRTAPI abort() { fatal("the DLL called abort()"); }

// The process ends: the streams' buffers reach their files first.
[[noreturn]] void CRTAPI exit(int code) {
  flushAllStreams();
  fatal("the DLL called exit(" + std::to_string(code) + "), which would end the host");
}

// A real thread; 0 with errno EINVAL for no start routine, EAGAIN when no
// thread can be made.
std::uint32_t CRTAPI _beginthreadex(void* /*security*/, unsigned stackSize, std::uint32_t start,
                                    std::uint32_t parameter, unsigned flags, unsigned* id) {
  if (start == 0) {
    crtErrno() = crt_errno::invalid;
    return 0;
  }
  DWORD threadId = 0;
  HANDLE thread =
      startThread(start, parameter, stackSize, (flags & createSuspended) != 0, &threadId);
  if (thread == nullptr) {
    crtErrno() = crt_errno::again;
    return 0;
  }
  if (id != nullptr) *id = threadId;
  return addressOf(thread);
}

[[noreturn]] void CRTAPI _endthreadex(unsigned code) { exitCurrentThread(code); }

}  // namespace winload::msvcrt

namespace winload {

std::span<ApiEntry> msvcrtRuntimeApis() {
  using namespace msvcrt;
  static ApiEntry entries[] = {
      {"msvcrt.dll", "__mb_cur_max", &__mb_cur_max, ApiKind::data, Fidelity::faithful},
      WINLOAD_API("msvcrt.dll", _initterm, cdeclFunction, faithful),
      WINLOAD_API("msvcrt.dll", _lock, cdeclFunction, faithful),
      WINLOAD_API("msvcrt.dll", _unlock, cdeclFunction, faithful),
      WINLOAD_API("msvcrt.dll", _errno, cdeclFunction, faithful),
      WINLOAD_API("msvcrt.dll", setlocale, cdeclFunction, minimal),
      WINLOAD_API("msvcrt.dll", localeconv, cdeclFunction, minimal),
      WINLOAD_API("msvcrt.dll", _amsg_exit, cdeclFunction, minimal),
      WINLOAD_API("msvcrt.dll", abort, cdeclFunction, minimal),
      WINLOAD_API("msvcrt.dll", exit, cdeclFunction, minimal),
      WINLOAD_API("msvcrt.dll", _beginthreadex, cdeclFunction, faithful),
      WINLOAD_API("msvcrt.dll", _endthreadex, cdeclFunction, faithful),
  };
  return entries;
}

}  // namespace winload
