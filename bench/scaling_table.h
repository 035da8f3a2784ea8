// A console reporter that, after the usual output, prints two tables of the
// translation benchmarks with the targets checked: every shape's 8 MB run
// takes at most ten times its 1 MB run, the realistic corpus at 1 MB
// translates at no less than the throughput floor, and every hostile shape
// ends with the failure text within the time limit.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace quorvane::bench {

inline constexpr double maxScalingRatio = 10.0;
inline constexpr double minRealisticMegabytesPerSecond = 30.0;
inline constexpr double maxHostileSeconds = 1.5;
// The shapes of bounded work, round two, end sooner.
inline constexpr double maxBoundedWorkSeconds = 1.0;

class ScalingTable : public benchmark::ConsoleReporter {
 public:
  // The counter in which each benchmark reports the size of its input.
  static constexpr const char* bytesCounter = "bytes";
  // Hostile shapes also report what the translation read and whether it
  // ended with the failure text (1) or translated (0).
  static constexpr const char* readCounter = "read";
  static constexpr const char* failedCounter = "failed";

  // A benchmark named "<shape>/<size label>", listed in the order expected.
  void expect(const std::string& shape, const std::string& sizeLabel);
  // A benchmark named "hostile/<shape>", which is to end with the failure
  // text, or to translate, within `seconds`.
  void expectHostile(const std::string& shape, bool translates = false,
                     double seconds = maxHostileSeconds);

  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

  // False when a target was measured and missed.
  bool targetsMet() const { return targetsMet_; }

 private:
  struct Measurement {
    double bytes = 0;
    double seconds = -1;  // per translation; negative until measured
    double read = 0;
    bool failed = false;
    bool translates = false;  // hostile: what it is to end with
    double limit = 0;         // hostile: the seconds it may take
  };
  void printThroughput();
  void printHostile();
  std::vector<std::string> shapeOrder_;
  std::map<std::string, std::map<std::string, Measurement>> shapes_;
  std::map<std::string, std::vector<std::string>> sizeOrder_;
  std::vector<std::string> hostileOrder_;
  std::map<std::string, Measurement> hostile_;
  bool targetsMet_ = true;
};

}  // namespace quorvane::bench
