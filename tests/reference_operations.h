// Operations of the translator's definition that the product does not keep
// as functions of their own (it translates a block in one walk), written
// here as the definition states them, for tests that state behaviour in
// their terms or compare the product with them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/bounds.h"
#include "base/translation_options.h"

namespace quorvane::testing {

// The position of the ")" at which the count of "(" minus ")" from the start
// of the text first falls back to exactly zero, or notFound. A ")" before
// any "(" drives the count negative, so `)(a)` gives notFound.
std::size_t findClosingParen(std::string_view text);

// The statements of a block, cut at every ";" outside parentheses, untrimmed.
// An unbalanced block is not cut: the list then holds only the marker
// "BRACKETS[<final count>]->" + masked block + ";" + "<-BRACKETS".
std::vector<std::string> splitStatements(std::string_view code);

// The statement with each parenthesis group translated by the product:
// every argument as a nested block one level deeper, the first group in
// `mode` and later ones in Exec.
std::string translateGroups(std::string_view statement, int depth, TranslationMode mode,
                            int nestingBound = TranslationBounds{}.nesting);

// The product's translateBlock within the usual bounds but `nestingBound`.
std::string translateBlock(std::string_view code, int depth, TranslationMode mode, bool nested,
                           int nestingBound = TranslationBounds{}.nesting);

// One grouping pass of sequence chaining: groups of three from the front
// become exec3(...), a remainder of two exec2(...), a remainder of one
// stays as it is.
void chainPass(std::vector<std::string>& list);

// The product's sequence chaining of the elements, as the statement
// translator writes it: one exec3(/exec2( expression, or the empty text.
std::string chainToOne(const std::vector<std::string>& list);

}  // namespace quorvane::testing
