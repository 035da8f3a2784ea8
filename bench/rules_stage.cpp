// Times the rules stage (applyRules) alone on preset-like code, without and
// with diagnostics, as the pipeline runs it: the code is scanned once
// (comments, directives, comment codes) and each run applies the rules to a
// fresh copy of the scanned text.
//   quorvane_rules_stage [MEBIBYTES [RUNS [OUTPUT]]]   (default 8 MiB, 15 runs)
// Prints the median (wall and CPU time) and the fastest run of each, the
// time of each rule alone, the size of the result and
// a checksum of it and of the diagnostics; with OUTPUT, writes the result
// and the diagnostics there, to compare two builds byte for byte.
#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/diagnostic_context.h"
#include "base/origin_map.h"
#include "base/work_budget.h"
#include "preprocess/comment_scanner.h"
#include "rules/rule_action.h"
#include "rules/rule_application.h"
#include "rules/rule_table.h"
#include "rules/rule_watch.h"
#include "testing/includes/memory_include_source.h"
#include "testing/shapes/shapes.h"

namespace {

using namespace quorvane;
using Clock = std::chrono::steady_clock;

// Wall time, and the CPU time of this thread, which a busy machine's other
// programs move far less.
struct Times {
  double wall = 0;
  double cpu = 0;
};

double cpuMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

class Stopwatch {
 public:
  Stopwatch() : wall_(Clock::now()), cpu_(cpuMilliseconds()) {}
  Times elapsed() const {
    return {std::chrono::duration<double, std::milli>(Clock::now() - wall_).count(),
            cpuMilliseconds() - cpu_};
  }

 private:
  Clock::time_point wall_;
  double cpu_;
};

std::uint64_t checksum(std::string_view text) {
  std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
  for (unsigned char byte : text) hash = (hash ^ byte) * 1099511628211ull;
  return hash;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

double medianOf(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

void printTimes(const char* what, const std::vector<Times>& times) {
  std::vector<double> wall;
  std::vector<double> cpu;
  for (const Times& t : times) {
    wall.push_back(t.wall);
    cpu.push_back(t.cpu);
  }
  std::printf("  %s median %.2f ms (CPU %.2f ms), fastest %.2f ms, first %.2f ms\n", what,
              medianOf(wall), medianOf(cpu), *std::min_element(wall.begin(), wall.end()),
              wall.front());
}

}  // namespace

int main(int argc, char** argv) {
  // As the command-line tool keeps its heap (cli/heap_setup.cpp): freed
  // texts are reused, so the runs after the first time the rules alone.
  constexpr int largestHeapBlock = 32 << 20;
  mallopt(M_MMAP_THRESHOLD, largestHeapBlock);
  mallopt(M_TRIM_THRESHOLD, largestHeapBlock);
  mallopt(M_TOP_PAD, 64 << 20);
  const std::size_t mebibytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 8;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 15;
  const char* output = argc > 3 ? argv[3] : nullptr;

  const std::string code = shapes::realisticCorpus(mebibytes * shapes::mebibyte);
  testing::MemoryIncludeSource files(
      {{"shared.txt", readFile(shapes::corpusLibraryDirectory() + "/shared.txt")}});

  // As the pipeline does for one empty global code, with diagnostics.
  const TranslationBounds bounds;
  WorkBudget scanBudget(bounds);
  std::string scanned = ";\r\n\r\n" + code;
  TranslationOptions options;
  RuleTable rules;
  // The diagnostics of one run: the global code and the code, and the
  // places of the text's bytes as the scan left them.
  const auto diagnosticsFor = [&code, &bounds](const OriginMap& origins) {
    auto diagnostics = std::make_unique<DiagnosticContext>(1, bounds);
    diagnostics->sink.addLastingFile("<global 1>", "");
    diagnostics->sink.addLastingFile("code", code);
    diagnostics->places.base() = origins;
    return diagnostics;
  };
  OriginMap unscanned;
  unscanned.appendMade(3, Place{0, 0});
  unscanned.appendMade(2, Place{1, 0});
  unscanned.appendCopied(code.size(), Place{1, 0});
  const auto scanDiagnostics = diagnosticsFor(unscanned);
  Preprocessing preprocessing(options, rules, files, bounds.includeFiles, scanBudget);
  preprocessing.diagnostics = scanDiagnostics.get();
  scanComments(scanned, preprocessing);
  const OriginMap origins = scanDiagnostics->places.base();

  std::string plainResult;
  std::string watchedResult;
  std::string diagnostics;
  std::vector<Times> plainTimes;
  std::vector<Times> watchedTimes;
  // Each rule alone, in turn, without and with diagnostics: the least CPU
  // time of the runs.
  std::vector<double> ruleTimes(rules.size(), 1e9);
  std::vector<double> watchedRuleTimes(rules.size(), 1e9);
  for (int run = 0; run < runs; ++run) {
    {
      std::string text = scanned;
      WorkBudget budget(bounds);
      const Stopwatch stopwatch;
      applyRules(text, rules, budget);
      plainTimes.push_back(stopwatch.elapsed());
      if (run == 0) plainResult = std::move(text);
    }
    {
      std::string text = scanned;
      std::string spare;
      WorkBudget budget(bounds);
      for (std::size_t i = 0; i < rules.size(); ++i) {
        const Stopwatch stopwatch;
        applyRule(text, rules.at(i), budget, spare);
        ruleTimes[i] = std::min(ruleTimes[i], stopwatch.elapsed().cpu);
      }
    }
    {
      std::string text = scanned;
      std::string spare;
      WorkBudget budget(bounds);
      const auto diagnostics = diagnosticsFor(origins);
      for (std::size_t i = 0; i < rules.size(); ++i) {
        const Stopwatch stopwatch;
        RuleWatch watch(text, rules.at(i), *diagnostics);
        watch.finish(applyRule(text, rules.at(i), budget, spare, &watch));
        watchedRuleTimes[i] = std::min(watchedRuleTimes[i], stopwatch.elapsed().cpu);
      }
    }
    {
      std::string text = scanned;
      WorkBudget budget(bounds);
      const auto watched = diagnosticsFor(origins);
      const Stopwatch stopwatch;
      applyRules(text, rules, budget, watched.get());
      watchedTimes.push_back(stopwatch.elapsed());
      if (run == 0) {
        watchedResult = std::move(text);
        for (const Diagnostic& d : watched->sink.take()) {
          diagnostics += std::string(d.name()) + " " + std::to_string(d.line) + ":" +
                         std::to_string(d.column) + " " + d.message + "\n";
        }
        // Where a sample of the result's bytes came from.
        for (std::size_t at = 0; at < watchedResult.size(); at += 4099) {
          const Place place = watched->places.placeOf(at);
          diagnostics += std::to_string(place.file) + ":" + std::to_string(place.offset) + " ";
        }
        diagnostics += "\n";
      }
    }
  }
  if (plainResult != watchedResult) {
    std::fprintf(stderr, "the results without and with diagnostics differ\n");
    return 1;
  }
  std::printf("rules stage on %zu MiB (%zu rules, text %zu -> %zu bytes)\n", mebibytes,
              rules.size(), scanned.size(), plainResult.size());
  for (std::size_t i = 0; i < rules.size(); ++i) {
    const RewriteRule& rule = rules.at(i);
    std::printf("  rule %zu: kind %d%s '%s' -> '%s': %.2f ms CPU alone, %.2f ms watched\n", i,
                static_cast<int>(rule.kind), rule.fromDefine ? " (#define)" : "",
                rule.source.c_str(), rule.replacement.c_str(), ruleTimes[i], watchedRuleTimes[i]);
  }
  printTimes("without diagnostics:", plainTimes);
  printTimes("with diagnostics:   ", watchedTimes);
  std::printf("  result checksum %016llx, diagnostics checksum %016llx\n",
              static_cast<unsigned long long>(checksum(plainResult)),
              static_cast<unsigned long long>(checksum(diagnostics)));
  if (output != nullptr) {
    std::ofstream out(output, std::ios::binary);
    out << plainResult << "\n=== diagnostics\n" << diagnostics;
  }
  return 0;
}
