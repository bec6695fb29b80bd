#pragma once
// FNV-1a checksum of a run of table words, used to lock whole tables so any later
// change to a formula or a correction shows up as a test failure.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

namespace tavo::test {

template <typename T>
uint64_t tableChecksum(const T* words, int count) {
    uint64_t h = 1469598103934665603ull;
    for (int i = 0; i < count; ++i) {
        const uint32_t w = static_cast<uint32_t>(static_cast<int32_t>(words[i]));
        for (int b = 0; b < 4; ++b) {
            h ^= (w >> (8 * b)) & 0xFFu;
            h *= 1099511628211ull;
        }
    }
    return h;
}

// A run of table words and the checksum it must have.
struct ChecksumCase {
    const char* table;
    int first;
    int count;
    uint64_t sum;
};

// Checks every case against the table at `words`; a mismatch names the run and
// prints its present checksum, to be pasted in once the change is reviewed.
template <typename T, std::size_t N>
void expectChecksums(const T* words, const ChecksumCase (&cases)[N]) {
    for (const ChecksumCase& c : cases) {
        const uint64_t sum = tableChecksum(words + c.first, c.count);
        EXPECT_EQ(sum, c.sum) << c.table << ": checksum 0x" << std::hex << sum << "ull";
    }
}

}  // namespace tavo::test
