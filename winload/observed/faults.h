// What the loader reports about the DLL it runs: faults that a test must see
// (a calling convention broken, a block freed twice, a bad argument that
// Windows would have crashed on), and the failures after which the process
// cannot go on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace winload {

// Records a fault and goes on; tests check that none were recorded.
void recordFault(std::string description);
std::vector<std::string> recordedFaults();
void clearFaults();

// For what Windows would never return from (exit, abort, a wait that no
// thread can end): prints the reason and ends the process with a failure.
[[noreturn]] void fatal(const std::string& reason);

// `value` as the texts of faults and load errors show a flag, a status or a
// header field: "0x1F".
std::string hexText(std::uint32_t value);

}  // namespace winload
