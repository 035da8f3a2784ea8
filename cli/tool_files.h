// The tool's reading and writing: a file is read with one read and a result
// written with one write, and every failure carries the system's reason.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::cli {

// A file the tool cannot read or write, or any other failure of the tool
// itself rather than of the code it translates: exit status 2.
class ToolFailure : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The name the tool gives standard input and output on its command line.
inline constexpr std::string_view standardStream = "-";

// The bytes of the file `name` ("-": standard input). Reading ends early
// after `maxBytes` bytes (more would fail the translation just the same).
// Throws ToolFailure, with the system's reason.
std::string readInput(const std::string& name, std::size_t maxBytes);

// Writes `bytes` to the file `name`, created or emptied ("-": standard
// output). Throws ToolFailure, with the system's reason.
void writeOutput(const std::string& name, std::string_view bytes);

// Whether writing to `output` would write over one of `inputs`: the same
// file by any path (the same device and inode). Standard streams never are.
bool writesOverAnInput(const std::string& output, const std::vector<std::string>& inputs);

// Diagnostics and messages; a failure to write them is not reported.
void writeStandardError(std::string_view bytes);

}  // namespace quorvane::cli
