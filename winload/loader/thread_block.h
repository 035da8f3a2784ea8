// The thread information block Windows code finds through the fs segment:
// the exception list, the stack bounds, the self pointer, the client ids,
// the static TLS array, the last error and the TLS slots, at the offsets
// Windows has them. Every thread that runs Windows code gets a block of its
// own on its first use, selected by fs through an entry of the process's
// local descriptor table (i386 glibc uses gs, so fs is free), until the
// thread ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace winload {

inline constexpr std::size_t tlsSlotCount = 64;
inline constexpr std::size_t tlsExpansionSlotCount = 1024;
inline constexpr std::size_t staticTlsIndexCount = 64;

#pragma pack(push, 1)
struct ThreadBlock {
  std::uint32_t exceptionList;         // 0x00: end of the SEH chain, 0xFFFFFFFF
  std::uint32_t stackBase;             // 0x04: highest address of the stack
  std::uint32_t stackLimit;            // 0x08: lowest committed address
  std::uint32_t subSystemTib;          // 0x0C
  std::uint32_t fiberData;             // 0x10
  std::uint32_t arbitraryUserPointer;  // 0x14
  std::uint32_t self;                  // 0x18: this block's own address
  std::uint32_t environmentPointer;    // 0x1C
  std::uint32_t processId;             // 0x20: ClientId.UniqueProcess
  std::uint32_t threadId;              // 0x24: ClientId.UniqueThread
  std::uint32_t activeRpcHandle;       // 0x28
  std::uint32_t threadLocalStorage;    // 0x2C: the array of static TLS blocks
  std::uint32_t processBlock;          // 0x30: the PEB
  std::uint32_t lastError;             // 0x34
  std::uint8_t unused1[0xE10 - 0x38];
  std::uint32_t tlsSlots[tlsSlotCount];  // 0xE10: TlsAlloc's first 64 indexes
  std::uint8_t unused2[0xF94 - 0xF10];
  std::uint32_t tlsExpansionSlots;  // 0xF94: the next 1024, allocated on use
  std::uint8_t unused3[0x1000 - 0xF98];
};
static_assert(offsetof(ThreadBlock, self) == 0x18);
static_assert(offsetof(ThreadBlock, threadLocalStorage) == 0x2C);
static_assert(offsetof(ThreadBlock, lastError) == 0x34);
static_assert(offsetof(ThreadBlock, tlsSlots) == 0xE10);
static_assert(offsetof(ThreadBlock, tlsExpansionSlots) == 0xF94);
static_assert(sizeof(ThreadBlock) == 0x1000);

// The few fields of the process environment block anything may look at.
struct ProcessBlock {
  std::uint8_t inheritedAddressSpace;  // 0x00
  std::uint8_t readImageFileExecOptions;
  std::uint8_t beingDebugged;  // 0x02: IsDebuggerPresent's answer
  std::uint8_t bitField;
  std::uint32_t mutant;
  std::uint32_t imageBaseAddress;  // 0x08: the executable's module handle
  std::uint8_t unused[0x1000 - 0x0C];
};
static_assert(offsetof(ProcessBlock, imageBaseAddress) == 0x08);
static_assert(sizeof(ProcessBlock) == 0x1000);
#pragma pack(pop)

// The calling thread's block, made and loaded into fs on the thread's first
// use.
ThreadBlock& currentThreadBlock();
// The calling thread's block, or null when it has none (yet, or any more).
ThreadBlock* existingThreadBlock();
// Whether the calling thread is the process's first to run Windows code: the
// one Windows starts the process on, which DLLs see attach and detach the
// process, never a thread.
bool isFirstThread();
// Frees the calling thread's block, at the thread's end, after the DLLs have
// seen it go.
void releaseCurrentThreadBlock();

// The per-thread array of static TLS blocks that offset 0x2C points to.
std::uint32_t* staticTlsArray(ThreadBlock& block);
// The slot of a TlsAlloc index in the block: the first 64 in the block, the
// rest in the expansion array, made on first use (null when there is no
// memory for it).
std::uint32_t* tlsSlotOf(ThreadBlock& block, std::uint32_t index);

// Every thread's block, one after the other, while no thread gets or frees
// one.
void forEachThreadBlock(const std::function<void(ThreadBlock&)>& visit);

}  // namespace winload
