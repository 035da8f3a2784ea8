// Throughput of translateCode on preset-like code and on adversarial shapes,
// each at two or more sizes, and how quickly hostile code ends; see
// scaling_table.h for the targets.
#include <malloc.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/scaling_table.h"
#include "posix/directory_include_source.h"
#include "testing/includes/memory_include_source.h"
#include "testing/shapes/shapes.h"
#include "translate/pipeline/pipeline.h"

namespace quorvane::bench {
namespace {

using shapes::mebibyte;

// As in a preset with one instance whose global code is empty, #include
// reading the shipped examples, or `files` when given.
TranslationResult translatedAsInAPreset(const std::string& code, IncludeSource* files = nullptr) {
  static const std::vector<std::string> globalCode(1);
  static DirectoryIncludeSource includes(shapes::corpusLibraryDirectory());
  TranslationRequest request;
  request.code = code;
  request.globalCode = globalCode;
  request.includes = files != nullptr ? files : &includes;
  return translateCode(request);
}

// Chained assignments around groups, 200 links: each group is translated
// twice, however many links stand before it.
std::string chainedAssignments(std::size_t bytes) { return shapes::chainAroundText(200, 8, bytes); }

// A macro with as many parameters like "a+0" as make `bytes` of code: each
// stands in the head, the body and the call, 7 bytes and its digits thrice.
std::string macroParameters(std::size_t bytes) {
  int parameters = 0;
  for (std::size_t size = 0; size < bytes; ++parameters) {
    size += 7 + 3 * std::to_string(parameters).size();
  }
  return shapes::macroWithManyParameters(parameters);
}

// Each hostile shape once per run, with the usual bounds: the time until it
// ends, and what it read.
void registerHostile(ScalingTable& table, const shapes::HostileShape& shape) {
  table.expectHostile(std::string(shape.name), shape.translatesWithinTheUsualBounds);
  benchmark::RegisterBenchmark(
      ("hostile/" + std::string(shape.name)).c_str(),
      [&shape](benchmark::State& state) {
        testing::MemoryIncludeSource files(shape.files);
        TranslationResult result;
        for (auto _ : state) {
          result = translatedAsInAPreset(shape.code, &files);
          benchmark::DoNotOptimize(result);
        }
        state.counters[ScalingTable::bytesCounter] = static_cast<double>(shape.code.size());
        state.counters[ScalingTable::readCounter] = static_cast<double>(result.bytesRead);
        state.counters[ScalingTable::failedCounter] = result.completed ? 0 : 1;
      })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(1);
}

// Each shape of bounded work once per run at `scale` times its size, made
// on its first run: the time until it ends, and what it read.
void registerBoundedWork(ScalingTable& table, const shapes::BoundedWorkShape& entry, int scale) {
  const std::string name =
      std::string(entry.name) + (scale == 1 ? "" : "_x" + std::to_string(scale));
  table.expectHostile(name, entry.translates, maxBoundedWorkSeconds);
  auto shape = std::make_shared<shapes::HostileShape>();
  benchmark::RegisterBenchmark(
      ("hostile/" + name).c_str(),
      [shape, entry, scale](benchmark::State& state) {
        if (shape->code.empty()) *shape = entry.make(scale);
        testing::MemoryIncludeSource files(shape->files);
        TranslationResult result;
        for (auto _ : state) {
          result = translatedAsInAPreset(shape->code, &files);
          benchmark::DoNotOptimize(result);
        }
        state.counters[ScalingTable::bytesCounter] = static_cast<double>(shape->code.size());
        state.counters[ScalingTable::readCounter] = static_cast<double>(result.bytesRead);
        state.counters[ScalingTable::failedCounter] = result.completed ? 0 : 1;
      })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(1);
}

struct Size {
  const char* label;
  std::size_t bytes;
};

void registerShape(ScalingTable& table, const std::string& shape,
                   std::string (*generate)(std::size_t), const std::vector<Size>& sizes) {
  for (const Size& size : sizes) {
    table.expect(shape, size.label);
    // Generated on the first run and kept, so that the timing holds the
    // translation alone and only the inputs that run are ever made. One
    // translation then goes untimed: the first touch of the memory that the
    // largest inputs need is not the translator's work.
    auto code = std::make_shared<std::string>();
    auto failed = std::make_shared<bool>(false);
    benchmark::RegisterBenchmark(
        (shape + "/" + size.label).c_str(),
        [code, failed, generate, bytes = size.bytes](benchmark::State& state) {
          if (code->empty()) {
            *code = generate(bytes);
            *failed = !translatedAsInAPreset(*code).completed;
          }
          for (auto _ : state) benchmark::DoNotOptimize(translatedAsInAPreset(*code));
          state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(code->size()));
          state.counters[ScalingTable::bytesCounter] = static_cast<double>(code->size());
          state.counters[ScalingTable::failedCounter] = *failed ? 1 : 0;
        })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
}

}  // namespace
}  // namespace quorvane::bench

int main(int argc, char** argv) {
  using namespace quorvane;
  using namespace quorvane::bench;
  // glibc hands a large freed block back to the kernel at once, so every run
  // of an 8 MB input would touch all its memory afresh, and on this machine
  // a first touch costs about 10 us per 4 KB page, while a 1 MB input reuses
  // memory that is still mapped. Keeping freed memory in the process, as a
  // long-running host's heap does, times the translation in both cases.
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;

  ScalingTable table;
  registerShape(
      table, "realistic", shapes::realisticCorpus,
      {{"10KB", 10 * 1024}, {"100KB", 100 * 1024}, {"1MB", mebibyte}, {"8MB", 8 * mebibyte}});
  registerShape(table, "macro_heavy", shapes::macroHeavyCorpus,
                {{"1MB", mebibyte}, {"8MB", 8 * mebibyte}});
  for (const shapes::AdversarialShape& shape : shapes::adversarialShapes()) {
    registerShape(table, std::string(shape.name), shape.generate,
                  {{"1MB", mebibyte}, {"8MB", 8 * mebibyte}});
  }
  registerShape(table, "chained_assignments", chainedAssignments,
                {{"1MB", mebibyte}, {"8MB", 8 * mebibyte}});
  registerShape(table, "macro_parameters", macroParameters,
                {{"1MB", mebibyte}, {"8MB", 8 * mebibyte}});
  for (const shapes::HostileShape& shape : shapes::hostileShapes()) registerHostile(table, shape);
  for (const shapes::BoundedWorkShape& entry : shapes::boundedWorkShapes()) {
    for (int scale : {1, 4}) registerBoundedWork(table, entry, scale);
  }
  benchmark::RunSpecifiedBenchmarks(&table);
  benchmark::Shutdown();
  return table.targetsMet() ? 0 : 1;
}
