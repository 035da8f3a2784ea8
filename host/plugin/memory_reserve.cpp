#include "host/plugin/memory_reserve.h"

#include <cstdlib>
#include <new>

#include "host/plugin/plugin_state.h"

namespace quorvane::memory_reserve {

namespace {

// Room for the exception and what unwinding to the nearest catch needs
// before it frees anything.
constexpr std::size_t reserveSize = std::size_t{64} << 10;

// The new handler: operator new calls it when malloc finds no memory.
// Letting operator new try again would spend the reserve on the request;
// throwing at once leaves the room to the exception.
void spendReserve() {
  if (void* block = pluginState().memoryReserve.exchange(nullptr)) std::free(block);
  throw std::bad_alloc();
}

}  // namespace

void setAside() noexcept {
  std::atomic<void*>& reserve = pluginState().memoryReserve;
  if (reserve.load(std::memory_order_acquire) != nullptr) return;
  std::set_new_handler(&spendReserve);
  void* block = std::malloc(reserveSize);
  if (block == nullptr) return;
  void* none = nullptr;
  if (!reserve.compare_exchange_strong(none, block)) std::free(block);
}

void release() noexcept {
  if (void* block = pluginState().memoryReserve.exchange(nullptr)) std::free(block);
}

}  // namespace quorvane::memory_reserve
