// kernel32's file-system functions the DLL imports: CreateDirectoryA.
#include <sys/stat.h>

#include <cerrno>

#include "winload/api_registry.h"
#include "winload/host_errors.h"
#include "winload/last_error.h"
#include "winload/windows_paths.h"

namespace winload::kernel32 {

// One directory, not its parents; ERROR_ALREADY_EXISTS when the name exists
// (as a directory or a file), ERROR_PATH_NOT_FOUND when its parent is missing.
BOOL WINAPI CreateDirectoryA(const char* path, void* /*securityAttributes*/) {
  if (path == nullptr) return failWith(error::pathNotFound, FALSE_);
  const paths::HostPath host = paths::toHostPath(path);
  if (host.error != 0) return failWith(host.error, FALSE_);
  if (mkdir(host.path.c_str(), 0777) == 0) return TRUE_;
  const int failure = errno;
  return failWith(failure == ENOENT ? error::pathNotFound : win32ErrorOf(failure, host.path),
                  FALSE_);
}

}  // namespace winload::kernel32

namespace winload {

std::span<ApiEntry> kernel32FileApis() {
  using namespace kernel32;
  static ApiEntry entries[] = {
      WINLOAD_API("KERNEL32.dll", CreateDirectoryA, stdcallFunction, faithful),
  };
  return entries;
}

}  // namespace winload
