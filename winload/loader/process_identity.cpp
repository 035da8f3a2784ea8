#include "winload/loader/process_identity.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace winload {

std::uint32_t currentProcessId() { return static_cast<std::uint32_t>(getpid()); }

std::uint32_t currentThreadId() { return static_cast<std::uint32_t>(syscall(SYS_gettid)); }

// The executable's usual base on Windows; nothing is mapped there for it, and
// the loader never reads through this handle.
std::uint32_t executableModuleHandle() { return 0x00400000; }

namespace {
std::string executablePath = "C:\\Host\\host.exe";
}  // namespace

const std::string& executableWindowsPath() { return executablePath; }
void setExecutableWindowsPath(std::string path) { executablePath = std::move(path); }

}  // namespace winload
