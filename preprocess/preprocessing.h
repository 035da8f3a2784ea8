// What the preprocessing of one translation reads and fills. The caller
// makes one per translation and hands it to the comment scanner, which
// passes it on to the directive and comment-code handlers.
#pragma once

#include "base/diagnostic_context.h"
#include "base/include_source.h"
#include "base/origin_map.h"
#include "base/translation_options.h"
#include "base/work_budget.h"
#include "rules/rule_table.h"

namespace quorvane {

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
  // Set by the scanner for the line it hands to a handler: the place of its
  // "#" or "//".
  Place linePlace;
};

}  // namespace quorvane
