// Whole-file reads and writes by the operating system's own path, in binary
// mode, so that every build reads and writes the same bytes.
#pragma once

#include <string>
#include <string_view>

namespace quorvane {

// False when the file cannot be opened; never throws.
bool readWholeFile(const std::string& nativePath, std::string& bytes);
// Creates or empties the file; false when it cannot be opened for writing.
bool writeWholeFile(const std::string& nativePath, std::string_view bytes);

}  // namespace quorvane
