/*
 * Makes, finds and frees the block that fs selects for each thread. currentThreadBlock builds it
 * on first use through makeThreadBlock, which maps the memory, fills the fields, takes a
 * descriptor number and then loads fs. releaseCurrentThreadBlock undoes this on the same thread,
 * because fs and the alternate signal stack belong to the running thread. listLock guards the
 * thread list, the descriptor numbers and firstThreadId, while ownBlock is thread-local and needs
 * no lock. That mutex is not recursive, so a visitor of forEachThreadBlock must not make or
 * release a block, nor call isFirstThread.
 */
#include "winload/loader/thread_block.h"

#include <asm/ldt.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "winload/loader/module_list.h"
#include "winload/loader/process_identity.h"
#include "winload/loader/win32_types.h"
#include "winload/observed/crash_report.h"
#include "winload/observed/faults.h"

namespace winload {

namespace {

// The local descriptor table holds 8192 entries; entry 0 stays unused.
constexpr unsigned descriptorCount = 8192;
// Each thread's own stack for the crash report, so that a stack overflow is
// reported too.
constexpr std::size_t crashStackSize = 64 * 1024;

// Plain pointers: erasing an entry from the list frees nothing, and releaseCurrentThreadBlock
// unmaps what its copy names.
struct ThreadResources {
  ThreadBlock* block = nullptr;
  std::uint32_t* tlsArray = nullptr;
  void* crashStack = nullptr;
  unsigned descriptor = 0;
};

std::mutex& listLock() {
  static std::mutex mutex;
  return mutex;
}

std::vector<ThreadResources>& threads() {
  static std::vector<ThreadResources> list;
  return list;
}

std::vector<unsigned>& freeDescriptors() {
  static std::vector<unsigned> list;
  return list;
}
// Only rises; numbers given back go through freeDescriptors instead.
unsigned nextDescriptor = 1;

thread_local ThreadBlock* ownBlock = nullptr;
// 0 until the first block is made; later threads leave it alone.
std::uint32_t firstThreadId = 0;

// ThreadBlock, ProcessBlock and the array of 1024 integers are 0x1000 bytes each, so each fills
// one x86 page.
template <typename T>
T* newPage() {
  void* page = mmap(nullptr, sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (page == MAP_FAILED) fatal("no memory for a thread block");
  std::memset(page, 0, sizeof(T));
  return static_cast<T*>(page);
}

ProcessBlock& processBlock() {
  static ProcessBlock* const block = [] {
    auto* made = newPage<ProcessBlock>();
    made->imageBaseAddress = executableModuleHandle();
    return made;
  }();
  return *block;
}

// pthread reports the lowest address and the size, so the base is their sum: low 0xF7000000 and
// size 0x800000 give 0xF7800000. If the query fails, both bounds become 0.
void fillStackBounds(ThreadBlock& block) {
  pthread_attr_t attributes;
  void* low = nullptr;
  std::size_t size = 0;
  if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
    pthread_attr_getstack(&attributes, &low, &size);
    pthread_attr_destroy(&attributes);
  }
  block.stackLimit = addressOf(low);
  block.stackBase = addressOf(low) + static_cast<std::uint32_t>(size);
}

// Writes a descriptor of the process's local descriptor table: one that
// starts at `base` and spans `limit` + 1 bytes, or an empty one.
bool writeDescriptor(unsigned entry, std::uint32_t base, std::uint32_t limit, bool empty) {
  user_desc descriptor{};
  descriptor.entry_number = entry;
  descriptor.base_addr = base;
  descriptor.limit = limit;
  descriptor.seg_32bit = 1;
  descriptor.useable = 1;
  // With base and limit 0, these flags are the pattern Linux takes as a request to clear the
  // entry.
  if (empty) {
    descriptor.read_exec_only = 1;
    descriptor.seg_not_present = 1;
    descriptor.seg_32bit = 0;
    descriptor.useable = 0;
  }
  return syscall(SYS_modify_ldt, 1, &descriptor, sizeof descriptor) == 0;
}

// The table is made before any thread starts: under qemu-i386 a thread
// shares the table only when it existed when the thread was made.
[[maybe_unused]] const bool tableMade = writeDescriptor(0, 0, 0, true);

// The caller holds listLock. Returned numbers are reused first; fresh ones run from 1 to 8191.
unsigned takeDescriptor() {
  if (!freeDescriptors().empty()) {
    const unsigned entry = freeDescriptors().back();
    freeDescriptors().pop_back();
    return entry;
  }
  if (nextDescriptor == descriptorCount) fatal("no free descriptor for another thread block");
  return nextDescriptor++;
}

void loadIntoFs(ThreadBlock& block, unsigned entry) {
  if (!writeDescriptor(entry, addressOf(&block), sizeof(ThreadBlock) - 1, false)) {
    fatal("modify_ldt refused the thread block's segment");
  }
  // The entry number starts at bit 3, bit 2 selects the local table and the low two bits ask for
  // ring 3: entry 1 gives 8 | 4 | 3 = 0x0F.
  const std::uint16_t selector = static_cast<std::uint16_t>((entry << 3) | 4 | 3);
  asm volatile("movw %0, %%fs" : : "r"(selector) : "memory");
  // Reads the self pointer back through the new segment, so block.self must be filled in before
  // this call.
  std::uint32_t seen = 0;
  asm volatile("movl %%fs:0x18, %0" : "=r"(seen));
  if (seen != block.self) fatal("fs does not reach the thread block");
}

void useCrashStack(void* stack) {
  stack_t alternate{};
  alternate.ss_sp = stack;
  alternate.ss_size = crashStackSize;
  alternate.ss_flags = stack == nullptr ? SS_DISABLE : 0;
  sigaltstack(&alternate, nullptr);
}

ThreadBlock* makeThreadBlock() {
  static std::once_flag crashReportInstalled;
  std::call_once(crashReportInstalled, [] { installCrashReport(describeAddress); });
  ThreadResources resources;
  resources.block = newPage<ThreadBlock>();
  resources.tlsArray = *newPage<std::uint32_t[1024]>();
  resources.crashStack =
      mmap(nullptr, crashStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (resources.crashStack == MAP_FAILED) fatal("no memory for a thread's crash stack");
  ThreadBlock& block = *resources.block;
  block.exceptionList = 0xFFFFFFFF;
  block.self = addressOf(&block);
  block.processId = currentProcessId();
  block.threadId = currentThreadId();
  block.threadLocalStorage = addressOf(resources.tlsArray);
  block.processBlock = addressOf(&processBlock());
  fillStackBounds(block);
  {
    const std::lock_guard<std::mutex> guard(listLock());
    if (firstThreadId == 0) firstThreadId = block.threadId;
    resources.descriptor = takeDescriptor();
    threads().push_back(resources);
  }
  loadIntoFs(block, resources.descriptor);
  useCrashStack(resources.crashStack);
  return &block;
}

}  // namespace

ThreadBlock& currentThreadBlock() {
  if (ownBlock == nullptr) ownBlock = makeThreadBlock();
  return *ownBlock;
}

ThreadBlock* existingThreadBlock() { return ownBlock; }

bool isFirstThread() {
  const std::lock_guard<std::mutex> guard(listLock());
  return firstThreadId != 0 && firstThreadId == currentThreadId();
}

void releaseCurrentThreadBlock() {
  if (ownBlock == nullptr) return;
  ThreadResources resources;
  {
    const std::lock_guard<std::mutex> guard(listLock());
    auto& list = threads();
    const auto found = std::find_if(list.begin(), list.end(), [](const ThreadResources& entry) {
      return entry.block == ownBlock;
    });
    // The entry leaves the list before its memory is unmapped, so forEachThreadBlock cannot visit
    // a block that is going away.
    if (found == list.end()) return;
    resources = *found;
    list.erase(found);
  }
  // fs gets the null selector first, so it no longer refers to the descriptor cleared next.
  asm volatile("movw %0, %%fs" : : "r"(static_cast<std::uint16_t>(0)) : "memory");
  writeDescriptor(resources.descriptor, 0, 0, true);
  // The kernel must stop using the alternate stack before its memory is unmapped.
  useCrashStack(nullptr);
  if (ownBlock->tlsExpansionSlots != 0) std::free(pointerAt<void>(ownBlock->tlsExpansionSlots));
  munmap(resources.crashStack, crashStackSize);
  munmap(resources.tlsArray, sizeof(std::uint32_t[1024]));
  munmap(resources.block, sizeof(ThreadBlock));
  ownBlock = nullptr;
  // The number is returned last. Had it been free earlier, another thread could have taken it and
  // set its segment, which the clearing above would then have wiped.
  const std::lock_guard<std::mutex> guard(listLock());
  freeDescriptors().push_back(resources.descriptor);
}

std::uint32_t* staticTlsArray(ThreadBlock& block) {
  return pointerAt<std::uint32_t>(block.threadLocalStorage);
}

std::uint32_t* tlsSlotOf(ThreadBlock& block, std::uint32_t index) {
  if (index < tlsSlotCount) return &block.tlsSlots[index];
  // Indexes 64 to 1087 fall in the expansion array, so index 70 is its element 6; from 1088 on the
  // result is null.
  if (index >= tlsSlotCount + tlsExpansionSlotCount) return nullptr;
  if (block.tlsExpansionSlots == 0) {
    void* expansion = std::calloc(tlsExpansionSlotCount, sizeof(std::uint32_t));
    if (expansion == nullptr) return nullptr;
    block.tlsExpansionSlots = addressOf(expansion);
  }
  return pointerAt<std::uint32_t>(block.tlsExpansionSlots) + (index - tlsSlotCount);
}

void forEachThreadBlock(const std::function<void(ThreadBlock&)>& visit) {
  // Held for the whole walk, so each block stays mapped while visit uses it.
  const std::lock_guard<std::mutex> guard(listLock());
  for (const ThreadResources& thread : threads()) visit(*thread.block);
}

}  // namespace winload
