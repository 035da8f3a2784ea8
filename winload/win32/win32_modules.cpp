/*
 * Hands the Win32 function tables to the loader's registry, after a callback that reports the
 * handles, critical sections, TLS indexes and threads in use.
 */
#include "winload/win32/win32_modules.h"

#include "winload/observed/holdings.h"
#include "winload/win32/kernel_objects.h"
#include "winload/win32/threads.h"

namespace winload {

namespace {

// Adds to the counts instead of setting them, so what `held` already contains is kept.
void countHoldings(Holdings& held) {
  held.handles += openHandleCount();
  held.criticalSections += liveCriticalSections();
  held.tlsIndexes += allocatedTlsIndexes();
  held.threads += runningThreadCount();
}

}  // namespace

void registerWin32Modules() {
  registerHoldingsCounter(countHoldings);
  for (std::span<ApiEntry> table :
       {kernel32FileApis(), kernel32FileHandleApis(), kernel32ModuleApis(), kernel32MemoryApis(),
        kernel32SyncApis(), kernel32ObjectApis(), kernel32ThreadApis(), kernel32TlsApis(),
        kernel32ExceptionApis(), kernel32TextApis(), user32DialogApis(), user32MessageBoxApis(),
        user32MessageApis(), ntdllFileApis()}) {
    registerApis(table);
  }
}

}  // namespace winload
