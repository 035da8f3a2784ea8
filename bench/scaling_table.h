// A console reporter that, after the usual output, prints one table of the
// translation benchmarks with the two targets checked: every shape's 8 MB
// run takes at most ten times its 1 MB run, and the realistic corpus at 1 MB
// translates at no less than the throughput floor.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace quorvane::bench {

inline constexpr double maxScalingRatio = 10.0;
inline constexpr double minRealisticMegabytesPerSecond = 30.0;

class ScalingTable : public benchmark::ConsoleReporter {
 public:
  // The counter in which each benchmark reports the size of its input.
  static constexpr const char* bytesCounter = "bytes";

  // A benchmark named "<shape>/<size label>", listed in the order expected.
  void expect(const std::string& shape, const std::string& sizeLabel);

  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

  // False when a target was measured and missed.
  bool targetsMet() const { return targetsMet_; }

 private:
  struct Measurement {
    double bytes = 0;
    double seconds = -1;  // per translation; negative until measured
  };
  std::vector<std::string> shapeOrder_;
  std::map<std::string, std::map<std::string, Measurement>> shapes_;
  std::map<std::string, std::vector<std::string>> sizeOrder_;
  bool targetsMet_ = true;
};

}  // namespace quorvane::bench
