// What diagnostics cost a compile: translateCode on the preset-like code
// (8 MiB and 100 KiB, the corpus of the other benchmarks), with and without
// TranslationRequest::diagnose, on the caller's thread alone as the plug-in
// runs it (no side thread). Runs alternate so a busy machine disturbs both
// alike; prints the medians of the processor time and their ratio, and
// exits non-zero when a compile with diagnostics takes more than 1.5 times
// as long as one without.
//   quorvane_diagnostics_cost [RUNS]
#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "posix/directory_include_source.h"
#include "testing/shapes/shapes.h"
#include "translate/pipeline/pipeline.h"

namespace {

using namespace quorvane;

constexpr double targetRatio = 1.5;

double threadMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The median processor time with and without diagnostics, and whether the
// texts were the same.
struct Cost {
  double plain;
  double diagnosed;
  bool sameText;
};

Cost measure(const std::string& code, int runs) {
  static const std::vector<std::string> globalCode(1);
  static DirectoryIncludeSource includes(shapes::corpusLibraryDirectory());
  TranslationRequest request;
  request.code = code;
  request.globalCode = globalCode;
  request.includes = &includes;
  std::vector<double> plain;
  std::vector<double> diagnosed;
  bool sameText = true;
  // The first round touches the memory for the first time: not timed.
  for (int run = 0; run <= runs; ++run) {
    request.diagnose = false;
    double start = threadMilliseconds();
    const std::string text = translateCode(request).text;
    const double plainTime = threadMilliseconds() - start;
    request.diagnose = true;
    start = threadMilliseconds();
    const TranslationResult result = translateCode(request);
    const double diagnosedTime = threadMilliseconds() - start;
    sameText = sameText && result.text == text;
    if (run == 0) continue;
    plain.push_back(plainTime);
    diagnosed.push_back(diagnosedTime);
  }
  return {median(plain), median(diagnosed), sameText};
}

}  // namespace

int main(int argc, char** argv) {
  // As the command-line tool sets up its heap (cli/heap_setup.cpp).
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 32 << 20);
  mallopt(M_TOP_PAD, 64 << 20);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  bool met = true;
  for (const std::size_t bytes : {std::size_t{8} * shapes::mebibyte, std::size_t{100} * 1024}) {
    const std::string code = shapes::realisticCorpus(bytes);
    const Cost cost = measure(code, bytes > shapes::mebibyte ? runs : 20 * runs);
    const double ratio = cost.diagnosed / cost.plain;
    std::printf(
        "preset-like code, %zu bytes: %.2f ms without diagnostics, %.2f ms with (processor "
        "time, median): %.2fx%s\n",
        bytes, cost.plain, cost.diagnosed, ratio, cost.sameText ? "" : "; THE TEXTS DIFFER");
    met = met && cost.sameText && ratio <= targetRatio;
  }
  if (!met) std::printf("target missed: at most %.1fx, and the same text\n", targetRatio);
  return met ? 0 : 1;
}
