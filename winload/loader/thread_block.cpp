#include "winload/loader/thread_block.h"

#include <asm/ldt.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "winload/loader/module_list.h"
#include "winload/loader/process_identity.h"
#include "winload/loader/win32_types.h"
#include "winload/observed/crash_report.h"
#include "winload/observed/faults.h"

namespace winload {

namespace {

template <typename T>
T* newPage() {
  void* page = mmap(nullptr, sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (page == MAP_FAILED) fatal("no memory for a thread block");
  std::memset(page, 0, sizeof(T));
  return static_cast<T*>(page);
}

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

// A descriptor in the thread's GDT slots (set_thread_area picks a free one)
// that starts at the block and spans its page; fs then selects it.
void loadIntoFs(ThreadBlock& block) {
  user_desc descriptor{};
  descriptor.entry_number = static_cast<unsigned>(-1);
  descriptor.base_addr = addressOf(&block);
  descriptor.limit = sizeof(ThreadBlock) - 1;
  descriptor.seg_32bit = 1;
  descriptor.useable = 1;
  if (syscall(SYS_set_thread_area, &descriptor) != 0) {
    fatal("set_thread_area refused the thread block's segment");
  }
  const std::uint16_t selector = static_cast<std::uint16_t>((descriptor.entry_number << 3) | 3);
  asm volatile("movw %0, %%fs" : : "r"(selector) : "memory");
  std::uint32_t seen = 0;
  asm volatile("movl %%fs:0x18, %0" : "=r"(seen));
  if (seen != block.self) fatal("fs does not reach the thread block");
}

ThreadBlock* makeThreadBlock() {
  auto* block = newPage<ThreadBlock>();
  auto* process = newPage<ProcessBlock>();
  process->imageBaseAddress = executableModuleHandle();
  auto* tlsArray = newPage<std::uint32_t[1024]>();
  block->exceptionList = 0xFFFFFFFF;
  block->self = addressOf(block);
  block->processId = currentProcessId();
  block->threadId = currentThreadId();
  block->threadLocalStorage = addressOf(tlsArray);
  block->processBlock = addressOf(process);
  fillStackBounds(*block);
  loadIntoFs(*block);
  installCrashReport(describeAddress);
  return block;
}

}  // namespace

ThreadBlock& currentThreadBlock() {
  static ThreadBlock* const block = makeThreadBlock();
  static const std::uint32_t owner = currentThreadId();
  if (currentThreadId() != owner) {
    fatal("Windows code called on thread " + std::to_string(currentThreadId()) +
          "; the loader runs it on thread " + std::to_string(owner) + " only");
  }
  return *block;
}

std::uint32_t* staticTlsArray() {
  return pointerAt<std::uint32_t>(currentThreadBlock().threadLocalStorage);
}

}  // namespace winload
