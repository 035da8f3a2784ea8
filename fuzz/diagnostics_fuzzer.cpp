// translateCode with diagnostics on any bytes: the text must be exactly the
// one without them, also when a bound ends the translation, and the
// diagnostics the same whether the checks ran on the caller's thread or on
// a second one. The statement translator, helped by a second thread with
// the later statements of the code (however short), must give what it
// gives alone, up to the bytes it read; so must the comment scanner, helped
// with the later part of the code, up to the places and diagnostics. Byte 0: the starting mode (its
// two low bits), "Translate first level" (bit 2), the share of the code the helpers leave the
// caller (the bits above); byte 1: the length of the global code, whose bytes follow; the rest is
// the code. #include reads a small fixture directory. The bounds are the fuzz targets' own
// (fuzz_bounds.h).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/diagnostic_context.h"
#include "base/diagnostic_sink.h"
#include "fuzz/fuzz_bounds.h"
#include "fuzz/fuzz_check.h"
#include "posix/directory_include_source.h"
#include "preprocess/comment_scanner.h"
#include "testing/side_work/thread_side_work.h"
#include "translate/pipeline/pipeline.h"
#include "translate/statements/block_translator.h"

using namespace quorvane;

namespace {

bool holdsControlBytes(std::string_view text) {
  for (char byte : text) {
    const auto value = static_cast<unsigned char>(byte);
    if (value < 0x20 || value == 0x7f) return true;
  }
  return false;
}

bool sameDiagnostics(const std::vector<Diagnostic>& a, const std::vector<Diagnostic>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].id != b[i].id || a[i].severity != b[i].severity || a[i].file != b[i].file ||
        a[i].line != b[i].line || a[i].column != b[i].column || a[i].message != b[i].message ||
        a[i].hint != b[i].hint) {
      return false;
    }
  }
  return true;
}

struct StatementsOutcome {
  bool passedABound = false;
  std::string text;
  std::size_t read = 0;

  bool operator==(const StatementsOutcome&) const = default;
};

StatementsOutcome statementsOf(std::string_view code, const TranslationRequest& request,
                               StatementHelper& helper) {
  WorkBudget budget(request.bounds);
  StatementsOutcome outcome;
  try {
    outcome.text =
        translateBlock(code, 0, request.mode, request.transFirst, budget, std::string(), helper);
  } catch (const BoundExceeded&) {
    outcome.passedABound = true;
  }
  outcome.read = budget.scanned();
  return outcome;
}

// The comment scan of the code, with diagnostics and the places of the
// scanned text's bytes.
struct ScanOutcome {
  bool passedABound = false;
  std::string text;
  std::size_t read = 0;
  std::size_t rules = 0;
  std::vector<Place> places;
  std::vector<Diagnostic> diagnostics;

  bool operator==(const ScanOutcome& other) const {
    return passedABound == other.passedABound && text == other.text && read == other.read &&
           rules == other.rules && places == other.places &&
           sameDiagnostics(diagnostics, other.diagnostics);
  }
};

ScanOutcome scanOf(std::string_view code, const TranslationRequest& request,
                   const ScanHelper& helper) {
  WorkBudget budget(request.bounds);
  TranslationOptions options;
  RuleTable rules(budget);
  Preprocessing preprocessing(options, rules, *request.includes, request.bounds.includeFiles,
                              budget);
  DiagnosticContext diagnostics(0, request.bounds);
  diagnostics.sink.addLastingFile("code", code);
  diagnostics.places.base().appendCopied(code.size(), Place{0, 0});
  preprocessing.diagnostics = &diagnostics;
  preprocessing.helper = helper;
  ScanOutcome outcome;
  std::string text(code);
  try {
    scanComments(text, preprocessing);
    outcome.text = text;
    for (std::size_t at = 0; at < text.size(); ++at) {
      outcome.places.push_back(diagnostics.places.placeOf(at));
    }
  } catch (const BoundExceeded&) {
    outcome.passedABound = true;
  }
  outcome.read = budget.scanned();
  outcome.rules = rules.size();
  outcome.diagnostics = diagnostics.sink.take();
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
  const std::size_t globalSize = std::min<std::size_t>(data[1], rest.size());
  const std::vector<std::string> globalCode = {std::string(rest.substr(0, globalSize))};
  const std::vector<std::string> globalNames = {"global"};

  DirectoryIncludeSource includes(QUORVANE_FUZZ_LIBRARY);
  TranslationRequest request;
  request.code = rest.substr(globalSize);
  request.globalCode = globalCode;
  request.globalCodeNames = globalNames;
  request.mode = static_cast<TranslationMode>(data[0] & 3);
  request.transFirst = (data[0] & 4) != 0;
  request.includes = &includes;
  request.bounds = fuzzBounds();
  const TranslationResult plain = translateCode(request);

  request.diagnose = true;
  const TranslationResult diagnosed = translateCode(request);
  QUORVANE_FUZZ_CHECK(diagnosed.text == plain.text);
  QUORVANE_FUZZ_CHECK(diagnosed.completed == plain.completed);
  QUORVANE_FUZZ_CHECK(diagnosed.bytesRead == plain.bytesRead);

  testing::ThreadSideWork side;
  request.sideWork = &side;
  const TranslationResult beside = translateCode(request);
  QUORVANE_FUZZ_CHECK(beside.text == plain.text);
  QUORVANE_FUZZ_CHECK(beside.bytesRead == plain.bytesRead);
  QUORVANE_FUZZ_CHECK(sameDiagnostics(beside.diagnostics, diagnosed.diagnostics));

  StatementHelper alone;
  testing::ThreadSideWork helping;
  StatementHelper helper{&helping, (data[0] >> 3) / 31.0, 0};
  QUORVANE_FUZZ_CHECK(statementsOf(request.code, request, helper) ==
                      statementsOf(request.code, request, alone));

  const ScanHelper scanAlone;
  testing::ThreadSideWork scanning;
  const ScanHelper scanHelper{&scanning, (data[0] >> 3) / 31.0, 0, 0};
  QUORVANE_FUZZ_CHECK(scanOf(request.code, request, scanHelper) ==
                      scanOf(request.code, request, scanAlone));

  // Bounded, one line each, and at a place in a file.
  const auto kinds = static_cast<std::size_t>(diagnosticKinds.size());
  QUORVANE_FUZZ_CHECK(diagnosed.diagnostics.size() <=
                      static_cast<std::size_t>(request.bounds.diagnostics) + kinds);
  for (const Diagnostic& d : diagnosed.diagnostics) {
    QUORVANE_FUZZ_CHECK(!holdsControlBytes(d.message) && !holdsControlBytes(d.hint) &&
                        !holdsControlBytes(d.file));
    QUORVANE_FUZZ_CHECK(d.message.size() <= DiagnosticSink::textBound &&
                        d.hint.size() <= DiagnosticSink::textBound);
    QUORVANE_FUZZ_CHECK(d.line >= 1 && d.column >= 1);
  }
  return 0;
}
