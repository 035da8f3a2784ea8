// Translates one file as the plug-in does (no diagnostics, the usual bounds,
// one instance with empty global code, #include from the file's directory)
// and says how it ended: for timing hostile code as a whole process, with
// /usr/bin/time or hyperfine, on the plug-in's path.
//   quorvane_translate_file FILE [LIBRARY_DIR]
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "posix/directory_include_source.h"
#include "posix/file_descriptor.h"
#include "translate/pipeline/pipeline.h"

int main(int argc, char** argv) {
  using namespace quorvane;
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE [LIBRARY_DIR]\n", argv[0]);
    return 2;
  }
  const std::string path = argv[1];
  // The host hands its code over in memory: the file is mapped, so that
  // reading it adds little to what is timed.
  const FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat status {};
  if (file.get() < 0 || fstat(file.get(), &status) != 0) {
    std::perror(argv[1]);
    return 2;
  }
  const auto size = static_cast<std::size_t>(status.st_size);
  void* const mapped =
      size == 0 ? nullptr : mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.get(), 0);
  if (mapped == MAP_FAILED) {
    std::perror(argv[1]);
    return 2;
  }
  const std::string_view code(static_cast<const char*>(mapped), size);
  const std::size_t slash = path.rfind('/');
  DirectoryIncludeSource includes(argc > 2                     ? argv[2]
                                  : slash == std::string::npos ? "."
                                                               : path.substr(0, slash));
  const std::vector<std::string> globalCode(1);
  TranslationRequest request;
  request.code = code;
  request.globalCode = globalCode;
  request.includes = &includes;
  const auto start = std::chrono::steady_clock::now();
  const TranslationResult result = translateCode(request);
  const auto stop = std::chrono::steady_clock::now();
  std::printf("%s: %s, %zu bytes out, %.1f MB read, %.1f ms; begins \"%.40s\"\n", argv[1],
              result.completed ? "translated" : "failure text", result.text.size(),
              static_cast<double>(result.bytesRead) / (1 << 20),
              std::chrono::duration<double, std::milli>(stop - start).count(), result.text.c_str());
  return 0;
}
