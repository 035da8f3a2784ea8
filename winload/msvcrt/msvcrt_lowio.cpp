// msvcrt's low-level I/O functions the DLL imports: _read and _close.
#include "winload/loader/win32_types.h"
#include "winload/msvcrt/crt_files.h"
#include "winload/msvcrt/msvcrt_module.h"

namespace winload::msvcrt {

int CRTAPI _read(int descriptor, void* buffer, unsigned count) {
  return crt_files::read(descriptor, buffer, count);
}

int CRTAPI _close(int descriptor) { return crt_files::close(descriptor); }

}  // namespace winload::msvcrt

namespace winload {

std::span<ApiEntry> msvcrtLowIoApis() {
  using namespace msvcrt;
  static ApiEntry entries[] = {
      WINLOAD_API("msvcrt.dll", _read, cdeclFunction, faithful),
      WINLOAD_API("msvcrt.dll", _close, cdeclFunction, faithful),
  };
  return entries;
}

}  // namespace winload
