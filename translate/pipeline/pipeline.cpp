#include "translate/pipeline/pipeline.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>

#include "base/diagnostic_context.h"
#include "base/markers.h"
#include "base/work_budget.h"
#include "preprocess/comment_scanner.h"
#include "rules/rule_application.h"
#include "rules/rule_table.h"
#include "translate/statements/block_translator.h"
#include "translate/statements/statement_checks.h"

namespace quorvane {

namespace {

constexpr std::string_view notransMark = "//$notrans";
constexpr std::string_view statementEnd = ";\r\n";
constexpr std::string_view beforeCode = "\r\n";

std::string withGlobalCodeInFront(const TranslationRequest& request, const WorkBudget& budget) {
  std::size_t size = request.code.size() + beforeCode.size();
  for (const std::string& global : request.globalCode) {
    budget.checkGrowth(size, global.size() + statementEnd.size());
    size += global.size() + statementEnd.size();
  }
  budget.checkTextSize(size);
  std::string text;
  // As much room as the translation will take at first, so that the stages
  // after it can write into this memory once they are done with the text.
  text.reserve(translationRoom(size, budget.bounds()));
  for (const std::string& global : request.globalCode) text.append(global).append(statementEnd);
  text.append(beforeCode).append(request.code);
  return text;
}

// The host takes its code as zero-terminated text: nothing after a zero
// byte reaches it.
std::string_view beforeZero(std::string_view text) { return text.substr(0, text.find('\0')); }

// A zero byte that cuts off more than zero bytes: `text` as given, `kept`
// the part before its first zero byte.
void checkZeroByte(std::string_view text, std::string_view kept, int file, DiagnosticSink& sink) {
  if (kept.size() == text.size() ||
      text.find_first_not_of('\0', kept.size()) == std::string_view::npos) {
    return;
  }
  sink.report(DiagnosticId::ZeroByte, Place{file, kept.size()},
              "a zero byte: the host reads its code only up to here, so the " +
                  std::to_string(text.size() - kept.size() - 1) + " bytes after it vanish");
}

// With diagnostics: the files the text comes from, and the place of each
// byte of the text they make. The ";\r\n" after a global code stands for
// the global code's end, the CR LF before the code for the code's start.
// `request` holds the texts as given, `host` as the host sees them.
std::unique_ptr<DiagnosticContext> diagnosticsFor(const TranslationRequest& request,
                                                  const TranslationRequest& host) {
  const int codeFile = static_cast<int>(request.globalCode.size());
  auto diagnostics = std::make_unique<DiagnosticContext>(codeFile, request.bounds);
  DiagnosticSink& sink = diagnostics->sink;
  OriginMap& origins = diagnostics->places.base();
  for (std::size_t i = 0; i < request.globalCode.size(); ++i) {
    const std::string& global = request.globalCode[i];
    const int file = sink.addLastingFile(i < request.globalCodeNames.size()
                                             ? request.globalCodeNames[i]
                                             : "<global " + std::to_string(i + 1) + ">",
                                         global);
    const std::size_t size = host.globalCode[i].size();
    origins.appendCopied(size, Place{file, 0});
    origins.appendMade(statementEnd.size(), Place{file, size});
    checkZeroByte(global, host.globalCode[i], file, sink);
  }
  sink.addLastingFile(std::string(request.codeName), request.code);
  origins.appendMade(beforeCode.size(), Place{codeFile, 0});
  origins.appendCopied(host.code.size(), Place{codeFile, 0});
  checkZeroByte(request.code, host.code, codeFile, sink);
  return diagnostics;
}

// The statement translation, with the statement checks when diagnostics are
// gathered. The checks only read the text and the history, nothing the
// translator touches, so on a lent thread they run beside it; the thread
// then helps the translator with the later statements of a long block.
// The checks' failure (memory) fails the translation wherever they ran.
std::string translateStatements(const std::string& text, const TranslationRequest& request,
                                const TranslationOptions& options, WorkBudget& budget,
                                DiagnosticContext* diagnostics, std::string room) {
  StatementHelper helper;
  helper.work = request.sideWork;
  if (diagnostics == nullptr) {
    return translateBlock(text, 0, options.mode, options.transFirst, budget, std::move(room),
                          helper);
  }
  std::exception_ptr checksFailure;
  const std::function<void()> checks = [&] {
    try {
      checkStatements(text, request.bounds.nesting, *diagnostics);
    } catch (...) {
      checksFailure = std::current_exception();
    }
  };
  // Declared after everything the checks read, so that it waits for them
  // before any of it goes, also when the translator throws.
  const FinishedOnExit beside(request.sideWork);
  const bool started = request.sideWork != nullptr && request.sideWork->start(checks);
  if (!started) checks();
  // The checks take about half the time the translation of the same
  // statements takes, and longer on a core that is busy with other work:
  // the helper, which runs them first, is given a fifth.
  if (started) helper.callerShare = 0.8;
  std::string translated =
      translateBlock(text, 0, options.mode, options.transFirst, budget, std::move(room), helper);
  if (started) request.sideWork->finish();
  if (checksFailure) std::rethrow_exception(checksFailure);
  return translated;
}

void runStages(const TranslationRequest& request, TranslationResult& result, WorkBudget& budget,
               DiagnosticContext* diagnostics) {
  std::string text = withGlobalCodeInFront(request, budget);

  TranslationOptions& options = result.options;
  options.mode = request.mode;
  options.transFirst = request.transFirst;

  RuleTable rules(budget);
  NoIncludes noIncludes;
  Preprocessing preprocessing(options, rules,
                              request.includes != nullptr ? *request.includes : noIncludes,
                              request.bounds.includeFiles, budget);
  preprocessing.diagnostics = diagnostics;
  preprocessing.helper.work = request.sideWork;
  // Each stage writes a new text as long as the code; each writes into the
  // memory of a text a stage before it is done with. Fresh memory would be
  // faulted in again a page at a time, which costs as much as the stage's
  // own work on large code.
  std::string spare;
  scanComments(text, preprocessing, spare);
  applyRules(text, rules, budget, spare, diagnostics);
  text = translateStatements(text, request, options, budget, diagnostics, std::move(spare));
  budget.checkGrowth(text.size(), statementEnd.size());
  text.append(statementEnd);
  // The finishing passes read the text three times and never lengthen it.
  budget.chargeScan(3 * text.size());
  markers::unmaskAll(text);
  result.text = std::move(text);
  result.bytesRead = budget.scanned();
}

// What a translation that passed its bounds tells the author.
void reportFailure(DiagnosticSink& sink, int codeFile) {
  sink.report(DiagnosticId::TranslationFailed, Place{codeFile, 0},
              "the translation passed its bounds and became \"" +
                  std::string(translationFailedText) + "\"");
}

// Whether the code holds anything but blanks and comments (as the comment
// scanner reads them), and all of it vanished. A box of comments alone is
// code commented out on purpose; one whose statements vanished through
// directives or comment codes is not.
bool translatesToNothing(std::string_view code, std::string_view text) {
  if (text != statementEnd) return false;
  for (std::size_t i = 0; i < code.size();) {
    if (code[i] == ' ' || code[i] == '\t' || code[i] == '\r' || code[i] == '\n') {
      ++i;
    } else if (code.substr(i, 2) == "//") {
      const std::size_t end = code.find("\r\n", i);
      if (end == std::string_view::npos) return false;
      i = end + 2;
    } else if (code.substr(i, 2) == "/*") {
      // As the scanner does: "/*/" is a whole comment.
      const std::size_t end = code.find("*/", i + 1);
      if (end == std::string_view::npos) return false;
      i = end + 2;
    } else {
      return true;
    }
  }
  return false;
}

void reportEmptyTranslation(DiagnosticSink& sink, int codeFile) {
  sink.report(DiagnosticId::EmptyTranslation, Place{codeFile, 0}, "the code translates to nothing");
}

}  // namespace

bool isLeftUntranslated(std::string_view code) { return code.starts_with(notransMark); }

TranslationResult translateCode(const TranslationRequest& given) noexcept {
  TranslationResult result;
  std::unique_ptr<DiagnosticContext> diagnostics;
  // The code as the host would see it.
  const std::string_view code = beforeZero(given.code);
  try {
    TranslationRequest request = given;
    request.code = code;
    std::vector<std::string> globalCode;
    const auto holdsZero = [](const std::string& text) {
      return text.find('\0') != std::string::npos;
    };
    if (std::any_of(given.globalCode.begin(), given.globalCode.end(), holdsZero)) {
      for (const std::string& global : given.globalCode)
        globalCode.emplace_back(beforeZero(global));
      request.globalCode = globalCode;
    }
    if (isLeftUntranslated(request.code)) {
      result.text = request.code;
      result.leftUntranslated = true;
      return result;
    }
    // Diagnostics are a side channel: without memory for them the
    // translation goes on without them.
    if (request.diagnose) {
      try {
        diagnostics = diagnosticsFor(given, request);
      } catch (...) {
        diagnostics.reset();
      }
    }
    // One budget for every stage: what one stage reads and builds is no
    // longer there for the next.
    WorkBudget budget(request.bounds);
    try {
      runStages(request, result, budget, diagnostics.get());
    } catch (...) {
      result.bytesRead = budget.scanned();
      throw;
    }
  } catch (...) {
    result.completed = false;
    result.text.clear();
    try {
      result.text = translationFailedText;
    } catch (...) {
      // Not even the short error text could be built; the caller copes with
      // an empty text.
    }
  }
  if (diagnostics != nullptr) {
    try {
      if (!result.completed) {
        diagnostics->sink.discardReported();
        reportFailure(diagnostics->sink, diagnostics->codeFile);
      } else if (translatesToNothing(code, result.text)) {
        reportEmptyTranslation(diagnostics->sink, diagnostics->codeFile);
      }
      result.diagnostics = diagnostics->sink.take();
    } catch (...) {
      result.diagnostics.clear();
    }
  }
  return result;
}

}  // namespace quorvane
