// The statement translator: one block of extended syntax in, the host's
// expression language out, in the form the mode asks for.
#pragma once

#include <string>
#include <string_view>

#include "base/translation_options.h"
#include "base/work_budget.h"

namespace quorvane {

// Translates a block of statements within a translation's budget, whose
// bounds give the nesting bound: a block nested deeper becomes a NESTING
// marker. `depth` is the parenthesis level (it only indents the Plus form);
// `nested` is true for group arguments and chained values, and for the
// outermost block when "Translate first level" is on. A mode outside the
// four known values gives the Exec form. Throws BoundExceeded before it
// would pass the budget.
std::string translateBlock(std::string_view code, int depth, TranslationMode mode, bool nested,
                           WorkBudget& budget);
// The same, writing the translation into the memory of `room`, a text an
// earlier stage is done with, when it holds translationRoom() bytes.
std::string translateBlock(std::string_view code, int depth, TranslationMode mode, bool nested,
                           WorkBudget& budget, std::string room);

// The room the translation of `codeSize` bytes is given at first: it is
// seldom much longer than the code. A text that is to become the room of a
// translation later is given as much.
std::size_t translationRoom(std::size_t codeSize, const TranslationBounds& bounds);

}  // namespace quorvane
