// What the preprocessing of one translation reads and fills. The caller
// makes one per translation and hands it to the comment scanner, which
// passes it on to the directive and comment-code handlers.
#pragma once

#include "base/diagnostic_context.h"
#include "base/include_source.h"
#include "base/origin_map.h"
#include "base/side_work.h"
#include "base/translation_options.h"
#include "base/work_budget.h"
#include "rules/rule_table.h"

namespace quorvane {

// A thread the comment scanner may hand the later part of a long text to.
struct ScanHelper {
  SideWork* work = nullptr;
  // The share of the text the scanner reads itself: less than half, since
  // the part's scan has no diagnostics to gather and is faster.
  double callerShare = 0.4;
  // Shorter texts are scanned whole: the scanner copies the part's text
  // into its own, which only pays on long texts.
  std::size_t smallestText = std::size_t{256} << 10;
  // Counts the texts whose later part the scanner took from the helper.
  std::size_t partsTaken = 0;
};

struct Preprocessing {
  Preprocessing(TranslationOptions& options, RuleTable& rules, IncludeSource& includes,
                int includesLeft, WorkBudget& budget)
      : options(options),
        rules(rules),
        includes(includes),
        includesLeft(includesLeft),
        budget(budget) {}

  TranslationOptions& options;  // comment codes change it
  RuleTable& rules;             // #define lines and replacement codes add to it
  IncludeSource& includes;      // where #include finds its files
  int includesLeft;             // files this translation may still include
  WorkBudget& budget;           // what the translation may still build and read

  // Null when diagnostics are off.
  DiagnosticContext* diagnostics = nullptr;
  // No work when the scanner is to read the whole text itself.
  ScanHelper helper;
  // Set by the scanner for the line it hands to a handler: the place of its
  // "#" or "//".
  Place linePlace;
};

}  // namespace quorvane
