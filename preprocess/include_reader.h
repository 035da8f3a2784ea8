// Reading the file that an #include names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvane {

// How many files one translation may include. A file that includes itself,
// directly or through others, would otherwise grow the text without end.
inline constexpr int maxIncludesPerTranslation = 64;

// The includes still allowed in the translation in progress; one per scan.
struct IncludeBudget {
  int remaining = maxIncludesPerTranslation;
};

// The contents of the file `name` below the library directory, read as
// text (CR LF becomes LF, Ctrl-Z ends it). Nothing when the name is not a
// safe one, the budget is spent, or the file cannot be opened; each file
// read takes one from the budget.
std::optional<std::string> readIncludedFile(std::string_view name, IncludeBudget& budget);

}  // namespace quorvane
