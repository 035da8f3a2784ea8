// The statement translator as it was before the structural pass, kept for
// the differential test only (see reference_block_translator.cpp).
#pragma once

#include <string>
#include <string_view>

#include "base/translation_options.h"
#include "base/work_budget.h"

namespace quorvane::reference {

// translateBlock within `budget`, whose bounds give the nesting bound.
// `skipIdleTranslations` false translates chained assignments step by step.
std::string translateBlock(std::string_view code, int depth, TranslationMode mode, bool nested,
                           WorkBudget& budget, bool skipIdleTranslations = true);

}  // namespace quorvane::reference
