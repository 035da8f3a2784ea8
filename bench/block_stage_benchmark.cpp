// Times the statement translation stage alone: translateBlock on the text as
// it reaches that stage in a translation of 8 MiB of preset-like code (the
// corpus of bench/cli_speed.sh, its comments scanned and its rules applied
// as the pipeline does), in the corpus's own mode. Prints the median and the
// fastest of the runs; the target is a median of at most 20 ms.
//   quorvane_block_stage_bench [RUNS] [MEBIBYTES] [OUTPUT-FILE]
// With OUTPUT-FILE, also writes the translation of the stage's text in each
// of the four modes, both nested and not, to compare two builds byte for
// byte.
#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/work_budget.h"
#include "posix/directory_include_source.h"
#include "preprocess/comment_scanner.h"
#include "preprocess/preprocessing.h"
#include "rules/rule_application.h"
#include "rules/rule_table.h"
#include "testing/shapes/shapes.h"
#include "translate/statements/block_translator.h"

namespace {

using namespace quorvane;

// The text as the pipeline hands it to translateBlock, with one instance
// whose global code is empty.
std::string stageInput(const std::string& code, TranslationOptions& options) {
  std::string text = ";\r\n\r\n" + code;
  WorkBudget budget{TranslationBounds{}};
  RuleTable rules;
  DirectoryIncludeSource includes(shapes::corpusLibraryDirectory());
  Preprocessing preprocessing(options, rules, includes, TranslationBounds{}.includeFiles, budget);
  scanComments(text, preprocessing);
  applyRules(text, rules, budget);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  // As the command-line tool sets up its heap (cli/heap_setup.cpp): large
  // texts reuse the memory of those freed before them.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 32 << 20);
  mallopt(M_TOP_PAD, 64 << 20);
  const int runs = argc > 1 ? std::atoi(argv[1]) : 30;
  const std::size_t mebibytes = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 8;
  TranslationOptions options;
  const std::string text =
      stageInput(shapes::realisticCorpus(mebibytes * shapes::mebibyte), options);

  // Wall time, and the processor time of this thread, which a busy machine
  // disturbs less.
  std::vector<double> times;
  std::vector<double> cpuTimes;
  std::size_t size = 0;
  for (int run = 0; run < runs + 1; ++run) {
    timespec cpuStart{};
    timespec cpuStop{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuStart);
    const auto start = std::chrono::steady_clock::now();
    WorkBudget budget{TranslationBounds{}};
    const std::string out = translateBlock(text, 0, options.mode, options.transFirst, budget);
    const auto stop = std::chrono::steady_clock::now();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuStop);
    size = out.size();
    // The first run touches the memory for the first time: not timed.
    if (run > 0) {
      times.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
      cpuTimes.push_back(static_cast<double>(cpuStop.tv_sec - cpuStart.tv_sec) * 1e3 +
                         static_cast<double>(cpuStop.tv_nsec - cpuStart.tv_nsec) / 1e6);
    }
  }
  std::sort(times.begin(), times.end());
  std::sort(cpuTimes.begin(), cpuTimes.end());
  if (!times.empty()) {
    std::printf(
        "translateBlock on %zu bytes (%zu out), %d runs: median %.2f ms, fastest %.2f ms; "
        "processor time median %.2f ms\n",
        text.size(), size, runs, times[times.size() / 2], times.front(),
        cpuTimes[cpuTimes.size() / 2]);
  }

  if (argc > 3) {
    std::FILE* file = std::fopen(argv[3], "wb");
    if (file == nullptr) {
      std::perror(argv[3]);
      return 1;
    }
    for (int mode = 0; mode <= 4; ++mode) {
      for (bool nested : {false, true}) {
        WorkBudget budget{TranslationBounds{}};
        const std::string out =
            translateBlock(text, 0, static_cast<TranslationMode>(mode), nested, budget);
        std::fprintf(file, "== mode %d nested %d: %zu bytes\n", mode, nested ? 1 : 0, out.size());
        std::fwrite(out.data(), 1, out.size(), file);
        std::fputc('\n', file);
      }
    }
    if (std::fclose(file) != 0) {
      std::perror(argv[3]);
      return 1;
    }
  }
  return 0;
}
