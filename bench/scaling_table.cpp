/*
 * Collects benchmark times under names announced beforehand and judges them against the targets.
 * expect and expectHostile create empty entries and fix the row order, ReportRuns fills the
 * entries whose names match and passes over other runs, and Finalize prints both tables. The
 * verdict starts as met and can only be lowered while the tables are printed, so it is settled
 * once Finalize has run.
 */
#include "bench/scaling_table.h"

#include <cstdio>

namespace quorvane::bench {

namespace {

constexpr double megabyte = 1 << 20;

// 8388608 bytes in 0.2 s come to 8 MB / 0.2 s = 40 MB/s.
double megabytesPerSecond(double bytes, double seconds) { return bytes / megabyte / seconds; }

}  // namespace

void ScalingTable::expect(const std::string& shape, const std::string& sizeLabel) {
  // Must come before the next line, which creates the map entry: a shape announced at 1MB and at
  // 8MB is thus listed once, with two sizes.
  if (!shapes_.count(shape)) shapeOrder_.push_back(shape);
  // Indexing alone creates a Measurement with seconds at -1, the mark by which printThroughput
  // skips a size that has not run.
  shapes_[shape][sizeLabel];
  sizeOrder_[shape].push_back(sizeLabel);
}

void ScalingTable::expectHostile(const std::string& shape, bool translates, double seconds) {
  hostileOrder_.push_back(shape);
  Measurement& expected = hostile_[shape];
  expected.translates = translates;
  expected.limit = seconds;
}

void ScalingTable::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    if (run.error_occurred || run.iterations == 0) continue;
    // With repetitions, the median stands for the benchmark.
    if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
    // The name as registered, without suffixes the library adds, such as "/iterations:1". It
    // splits at the first slash: "macro_heavy/8MB" gives the shape "macro_heavy" and the size
    // "8MB".
    const std::string name = run.run_name.function_name;
    const std::size_t slash = name.find('/');
    if (slash == std::string::npos) continue;
    const auto counter = [&](const char* counterName) {
      const auto found = run.counters.find(counterName);
      return found == run.counters.end() ? 0.0 : found->second.value;
    };
    if (name.substr(0, slash) == "hostile") {
      const auto hostile = hostile_.find(name.substr(slash + 1));
      if (hostile == hostile_.end()) continue;
      // The time is a sum over the iterations, hence the division. A later run of the same name
      // overwrites an earlier one.
      hostile->second.seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
      hostile->second.bytes = counter(bytesCounter);
      hostile->second.read = counter(readCounter);
      hostile->second.failed = counter(failedCounter) != 0;
      continue;
    }
    const auto shape = shapes_.find(name.substr(0, slash));
    if (shape == shapes_.end()) continue;
    const auto size = shape->second.find(name.substr(slash + 1));
    if (size == shape->second.end()) continue;
    size->second.seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
    size->second.bytes = counter(bytesCounter);
    size->second.failed = counter(failedCounter) != 0;
  }
}

void ScalingTable::Finalize() {
  ConsoleReporter::Finalize();
  printThroughput();
  printHostile();
  // Comes after both tables, because printing them is what compares the measurements with the
  // targets.
  std::printf(
      "\nTargets (8 MB within %.0fx of 1 MB; realistic 1 MB at %.0f MB/s or more; hostile code "
      "ended within %.1f s, the shapes of bounded work within %.1f s as they should): %s\n",
      maxScalingRatio, minRealisticMegabytesPerSecond, maxHostileSeconds, maxBoundedWorkSeconds,
      targetsMet_ ? "met" : "MISSED");
}

void ScalingTable::printHostile() {
  if (hostileOrder_.empty()) return;
  std::printf("\nHostile code, with the usual bounds (one translation each)\n\n");
  std::printf("| shape | bytes | result | time to end | bytes read |\n");
  std::printf("|---|---:|---|---:|---:|\n");
  for (const std::string& shape : hostileOrder_) {
    const Measurement& m = hostile_.at(shape);
    // A shape left out by a benchmark filter gets no row and does not count as a miss.
    if (m.seconds < 0) continue;
    // The outcome must be the expected one: with translates false, only failed true passes. The
    // limit is inclusive, so 1.2 s passes a limit of 1.5 s and misses one of 1.0 s.
    const bool met = m.failed != m.translates && m.seconds <= m.limit;
    targetsMet_ = targetsMet_ && met;
    std::printf("| %s | %.0f | %s | %.0f ms%s | %.0f MB |\n", shape.c_str(), m.bytes,
                m.failed ? "failure text" : "translated", m.seconds * 1e3, met ? "" : " (MISSED)",
                m.read / megabyte);
  }
}

void ScalingTable::printThroughput() {
  std::printf("\nTranslation throughput (MB = 2^20 bytes, one translateCode per run)\n\n");
  std::printf("| shape | size | bytes | time per run | MB/s | 8 MB / 1 MB |\n");
  std::printf("|---|---|---:|---:|---:|---:|\n");
  for (const std::string& shapeName : shapeOrder_) {
    const auto& sizes = shapes_[shapeName];
    for (const std::string& label : sizeOrder_[shapeName]) {
      const Measurement& m = sizes.at(label);
      if (m.seconds < 0) continue;
      std::string ratioText;
      // Needs both sizes measured; otherwise the cell stays empty and the target is not judged.
      // For example, 0.96 s against 0.1 s gives 9.60, which is met.
      if (label == "8MB" && sizes.count("1MB") && sizes.at("1MB").seconds > 0) {
        const double ratio = m.seconds / sizes.at("1MB").seconds;
        const bool met = ratio <= maxScalingRatio;
        targetsMet_ = targetsMet_ && met;
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.2f%s", ratio, met ? "" : " (over 10)");
        ratioText = buffer;
      }
      const double rate = megabytesPerSecond(m.bytes, m.seconds);
      // Keeps one decimal by cutting, not rounding: 29.987654 shows as 29.9. The check below uses
      // the uncut rate.
      std::string rateText = std::to_string(rate).substr(0, std::to_string(rate).find('.') + 2);
      if (shapeName == "realistic" && label == "1MB" && rate < minRealisticMegabytesPerSecond) {
        targetsMet_ = false;
        rateText += " (under 30)";
      }
      // Failure text is only noted in the row here; unlike in printHostile, it does not affect the
      // verdict.
      std::printf("| %s | %s | %.0f | %.1f ms%s | %s | %s |\n", shapeName.c_str(), label.c_str(),
                  m.bytes, m.seconds * 1e3, m.failed ? " (failure text)" : "", rateText.c_str(),
                  ratioText.c_str());
    }
  }
}

}  // namespace quorvane::bench
