/*
 * Enters the C runtime's function tables in the loader's registry, along with a counter that
 * reports the streams and heap blocks still held.
 */
#include "winload/msvcrt/msvcrt_module.h"

#include "winload/msvcrt/crt_heap.h"
#include "winload/observed/holdings.h"

namespace winload {

namespace {

// Adds to the totals rather than setting them, so counts already in held are kept.
void countHoldings(Holdings& held) {
  held.streams += openStreams();
  held.heapBlocks += crt_heap::liveBlocks();
  held.heapBytes += crt_heap::liveBlockBytes();
}

}  // namespace

void registerMsvcrtModule() {
  registerHoldingsCounter(countHoldings);
  for (std::span<ApiEntry> table : {msvcrtStdioApis(), msvcrtLowIoApis(), msvcrtHeapApis(),
                                    msvcrtStringApis(), msvcrtRuntimeApis(), msvcrtJumpApis()}) {
    registerApis(table);
  }
}

}  // namespace winload
