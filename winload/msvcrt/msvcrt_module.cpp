#include "winload/msvcrt/msvcrt_module.h"

namespace winload {

void registerMsvcrtModule() {
  for (std::span<ApiEntry> table : {msvcrtStdioApis(), msvcrtLowIoApis(), msvcrtHeapApis(),
                                    msvcrtStringApis(), msvcrtRuntimeApis(), msvcrtJumpApis()}) {
    registerApis(table);
  }
}

}  // namespace winload
