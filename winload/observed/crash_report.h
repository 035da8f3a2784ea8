// A crash inside Windows code would otherwise end the test process with a
// bare "segmentation fault". The loader reports where it happened, as an
// offset into the loaded module, before the process ends.
#pragma once

#include <cstddef>
#include <cstdint>

namespace winload {

// Where an address lies: the name of the module that holds it (copied into
// `name`, zero-terminated) and the offset into it; false for an address in
// no module. Called from the signal handler, so it must not allocate.
using AddressDescriber = bool (*)(std::uint32_t address, char* name, std::size_t size,
                                  std::uint32_t& offset);

void installCrashReport(AddressDescriber describe);

}  // namespace winload
