// translateCode on any bytes. The first byte chooses the starting mode (its
// two low bits) and "Translate first level" (bit 2); the rest is the code.
// #include reads from a small fixture directory. The bounds are the fuzz
// targets' own (fuzz_bounds.h): the same code paths, each input ended
// sooner.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_bounds.h"
#include "fuzz/fuzz_check.h"
#include "posix/directory_include_source.h"
#include "translate/pipeline/pipeline.h"

using namespace quorvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto mode = static_cast<TranslationMode>(data[0] & 3);
  const bool transFirst = (data[0] & 4) != 0;
  const std::string_view code(reinterpret_cast<const char*>(data + 1), size - 1);

  const std::vector<std::string> globalCode(1);
  DirectoryIncludeSource includes(QUORVANE_FUZZ_LIBRARY);
  TranslationRequest request;
  request.code = code;
  request.globalCode = globalCode;
  request.mode = mode;
  request.transFirst = transFirst;
  request.includes = &includes;
  request.bounds = fuzzBounds();
  const TranslationResult translated = translateCode(request);
  QUORVANE_FUZZ_CHECK(translated.bytesRead <= request.bounds.scanBytes);
  const std::string& result = translated.text;

  if (!translated.completed) {
    QUORVANE_FUZZ_CHECK(result == translationFailedText);
    return 0;
  }
  if (translated.leftUntranslated) {
    // As the host sees it: up to the first zero byte.
    QUORVANE_FUZZ_CHECK(result == code.substr(0, code.find('\0')));
    return 0;
  }
  QUORVANE_FUZZ_CHECK(result.size() >= 3 &&
                      std::string_view(result).substr(result.size() - 3) == ";\r\n");
  // The finishing passes turn every square bracket and placeholder back.
  QUORVANE_FUZZ_CHECK(result.find_first_of("[]") == std::string::npos);
  QUORVANE_FUZZ_CHECK(result.find("dummyequaldummy") == std::string::npos);
  QUORVANE_FUZZ_CHECK(result.find("dummysemicolondummy") == std::string::npos);
  return 0;
}
