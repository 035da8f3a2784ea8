#include "winload/win32/win32_modules.h"

namespace winload {

void registerWin32Modules() {
  for (std::span<ApiEntry> table :
       {kernel32FileApis(), kernel32ModuleApis(), kernel32MemoryApis(), kernel32SyncApis(),
        kernel32ObjectApis(), kernel32ThreadApis(), kernel32TlsApis(), kernel32ExceptionApis(),
        kernel32TextApis(), user32DialogApis(), user32MessageBoxApis(), user32MessageApis()}) {
    registerApis(table);
  }
}

}  // namespace winload
