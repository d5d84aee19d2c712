/*
 * Replaces the global operator new and delete forms with malloc-based ones that track the bytes
 * held and their highest value, so a test can mark a start and later read how far the total rose
 * above it; the atomic counters include other threads' allocations.
 */
#include "counting_allocator.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<size_t> held{0};
std::atomic<size_t> start{0};
std::atomic<size_t> peak{0};

void* take(size_t size, size_t alignment = 0) {
  // A zero-byte request still yields a distinct non-null block, as operator new must.
  if (size == 0) size = 1;
  void* block = nullptr;
  if (alignment > alignof(std::max_align_t)) {
    if (::posix_memalign(&block, alignment, size) != 0) block = nullptr;
  } else {
    block = std::malloc(size);
  }
  if (!block) return nullptr;
  // Counts the usable size rather than the request, the same figure give_back later subtracts, so
  // the total balances after each free.
  const size_t now = held += ::malloc_usable_size(block);
  // Raises peak to now unless another thread has already raised it higher; a failed exchange
  // reloads seen and retries.
  for (size_t seen = peak.load(); now > seen && !peak.compare_exchange_weak(seen, now);) {
  }
  return block;
}

void give_back(void* block) {
  if (!block) return;
  held -= ::malloc_usable_size(block);
  std::free(block);
}

void* take_or_throw(size_t size, size_t alignment = 0) {
  if (void* block = take(size, alignment)) return block;
  throw std::bad_alloc();
}
}  // namespace

void start_watching_allocations() {
  // With 1000 bytes held here, a rise to 1500 and back makes allocation_peak_above_start give 500.
  start = held.load();
  peak = start.load();
}

size_t allocation_peak_above_start() { return peak - start; }

void* operator new(size_t size) { return take_or_throw(size); }
void* operator new[](size_t size) { return take_or_throw(size); }
void* operator new(size_t size, std::align_val_t alignment) { return take_or_throw(size, static_cast<size_t>(alignment)); }
void* operator new[](size_t size, std::align_val_t alignment) { return take_or_throw(size, static_cast<size_t>(alignment)); }
// The nothrow forms return null on failure instead of throwing.
void* operator new(size_t size, const std::nothrow_t&) noexcept { return take(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return take(size); }
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return take(size, static_cast<size_t>(alignment));
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return take(size, static_cast<size_t>(alignment));
}
// Every delete form ignores size and alignment, since the usable size comes from the block itself.
void operator delete(void* block) noexcept { give_back(block); }
void operator delete[](void* block) noexcept { give_back(block); }
void operator delete(void* block, size_t) noexcept { give_back(block); }
void operator delete[](void* block, size_t) noexcept { give_back(block); }
void operator delete(void* block, std::align_val_t) noexcept { give_back(block); }
void operator delete[](void* block, std::align_val_t) noexcept { give_back(block); }
void operator delete(void* block, size_t, std::align_val_t) noexcept { give_back(block); }
void operator delete[](void* block, size_t, std::align_val_t) noexcept { give_back(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { give_back(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { give_back(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { give_back(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { give_back(block); }
