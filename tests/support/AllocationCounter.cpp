/*
 * Replaces the global operator new and delete with versions over malloc and free that count calls
 * while a flag is set. The operators pass through three helpers, which update the counts, and a
 * ScopedAllocationCounter sets the flag and reports how far the counts have moved since it was
 * made. Flag and counts belong to the thread, so work on other threads is not seen.
 */
#include "tests/support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {

// Plain thread_local integers: reading them never allocates.
thread_local bool counting = false;
thread_local size_t allocationCount = 0;
thread_local size_t freeCount = 0;

void* allocate(std::size_t size) {
    if (counting) ++allocationCount;
    // malloc may return null for zero bytes, which would be mistaken for running out of memory.
    if (size == 0) size = 1;
    if (void* p = std::malloc(size)) return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t align) {
    if (counting) ++allocationCount;
    const auto a = static_cast<std::size_t>(align);
    // aligned_alloc wants a multiple of the alignment, so the size is rounded up: 100 bytes at 64
    // become 128.
    size = (size + a - 1) / a * a;
    if (size == 0) size = a;
    if (void* p = std::aligned_alloc(a, size)) return p;
    throw std::bad_alloc();
}

void release(void* p) {
    // Deleting null is allowed and frees nothing, so it is not counted.
    if (p == nullptr) return;
    if (counting) ++freeCount;
    std::free(p);
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try { return allocate(size); } catch (...) { return nullptr; }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try { return allocate(size); } catch (...) { return nullptr; }
}
void* operator new(std::size_t size, std::align_val_t a) { return allocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocateAligned(size, a); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }

namespace tavo::test {

ScopedAllocationCounter::ScopedAllocationCounter()
    : startAllocations(allocationCount), startFrees(freeCount), wasCounting(counting) {
    counting = true;
}

// Restores the earlier flag instead of clearing it, so an outer counter goes on counting after an
// inner one ends.
ScopedAllocationCounter::~ScopedAllocationCounter() { counting = wasCounting; }

size_t ScopedAllocationCounter::allocations() const { return allocationCount - startAllocations; }

size_t ScopedAllocationCounter::frees() const { return freeCount - startFrees; }

}  // namespace tavo::test
