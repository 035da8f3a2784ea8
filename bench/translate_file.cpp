// Translates one file as the plug-in does (no diagnostics, the usual bounds,
// one instance with empty global code, #include from the file's directory)
// and says how it ended: for timing hostile code as a whole process, with
// /usr/bin/time or hyperfine, on the plug-in's path.
//   quorvane_translate_file FILE [LIBRARY_DIR]
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "posix/directory_include_source.h"
#include "translate/pipeline/pipeline.h"

int main(int argc, char** argv) {
  using namespace quorvane;
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE [LIBRARY_DIR]\n", argv[0]);
    return 2;
  }
  const std::string path = argv[1];
  // The host hands its code over in memory: the file is read at once, by
  // its size, so that reading it adds little to what is timed.
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) {
    std::perror(argv[1]);
    return 2;
  }
  std::string code(static_cast<std::size_t>(file.tellg()), '\0');
  file.seekg(0);
  if (!file.read(code.data(), static_cast<std::streamsize>(code.size()))) {
    std::perror(argv[1]);
    return 2;
  }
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
