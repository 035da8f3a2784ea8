// msvcrt's heap as the loader keeps it: every block the DLL allocates is
// tracked (any thread may allocate and free), so a block freed twice, or a pointer freed that the
// heap never handed out, is a recorded fault rather than silent corruption, and the tests can count
// blocks and frees.
#pragma once

#include <cstddef>
#include <cstdint>

namespace winload::crt_heap {

void* allocate(std::size_t size);
void release(void* block);  // null is fine

std::size_t liveBlocks();
std::size_t liveBlockBytes();
// Each allocation gets an id of its own, so that a block is told apart from
// a later one at the same address: the id of the live block at `block` (0 if
// none), and whether the block with that id has been freed.
std::uint32_t blockId(const void* block);
bool isFreed(std::uint32_t id);

// Makes every allocation from now on fail (as when memory runs out), or
// succeed again.
void failAllocations(bool fail);
// Lets `allowed` more allocations succeed; then memory is full: every
// allocation fails until a block is freed.
void runOutOfMemoryAfter(std::uint32_t allowed);
// How many allocations have succeeded since the loader started.
std::uint32_t allocationsMade();

// For realloc: whether a block is live, and its size.
bool isAllocated(const void* block);
std::size_t sizeOf(const void* block);

}  // namespace winload::crt_heap
