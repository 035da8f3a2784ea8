// What the code running in the loader holds of the process's resources:
// handles, C-runtime streams, critical sections, TLS indexes, heap blocks and
// threads. Each module counts its own (registerHoldingsCounter); the loader
// keeps a count right after each unload, and a test compares counts to see
// that a DLL gives back what it took.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace winload {

struct Holdings {
  std::size_t handles = 0;           // kernel-object handles open
  std::size_t streams = 0;           // msvcrt streams open, not counting the console's three
  std::size_t criticalSections = 0;  // initialised and not deleted
  std::size_t tlsIndexes = 0;        // TlsAlloc'd and not freed
  std::size_t heapBlocks = 0;        // msvcrt heap blocks live
  std::size_t heapBytes = 0;         // their sizes
  std::size_t threads = 0;           // Windows threads started and not yet ended
  bool operator==(const Holdings&) const = default;
};

// "2 handles, 1 stream, 3 heap blocks (96 bytes)"; "nothing" when all are 0.
std::string describe(const Holdings& held);
// What `after` holds more than `before`, field by field (0 where it holds
// less).
Holdings gainedSince(const Holdings& before, const Holdings& after);

// A module adds its counts into the record.
using HoldingsCounter = void (*)(Holdings& held);
// Registers a counter once; again does nothing.
void registerHoldingsCounter(HoldingsCounter counter);
Holdings currentHoldings();

// What a module still held right after its unload: what the process held
// more than before the module was loaded, kept for each unload in order.
struct UnloadReport {
  std::string module;
  Holdings held;
};
void reportUnload(std::string module, const Holdings& heldBeforeLoad);
std::vector<UnloadReport> unloadReports();
void clearUnloadReports();

}  // namespace winload
