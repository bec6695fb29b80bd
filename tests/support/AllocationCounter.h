#pragma once
// Counts heap allocations and frees made through operator new/delete on the
// current thread while a ScopedAllocationCounter is alive. Linked into every
// test executable, so real-time code can be proven allocation-free:
//
//   tavo::test::ScopedAllocationCounter counter;
//   engine.renderFrame(...);
//   EXPECT_EQ(counter.allocations(), 0);

#include <cstddef>

namespace tavo::test {

class ScopedAllocationCounter {
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();
    ScopedAllocationCounter(const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator=(const ScopedAllocationCounter&) = delete;

    size_t allocations() const;
    size_t frees() const;

private:
    size_t startAllocations;
    size_t startFrees;
    bool wasCounting;
};

}  // namespace tavo::test
