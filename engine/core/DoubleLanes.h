#pragma once
// Six channels' values held in lanes of doubles and stepped two lanes at a time as
// one vector (the GCC and Clang vector extension: packed code on x86-64 and arm64
// without target flags). The noise filters, the clicks and the equalisers step
// their six channels this way (NoiseLanes.h, Click.h, ChannelEq.h).
//
// Formats: every value held is an integer, or an integer times a power of two,
// exact in a double. A reduction by rounding adds and subtracts kRoundBias (plus
// the reduction's own offset) under the default rounding mode; the sum's mantissa
// bits also tell whether the rounded value lies in a range.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tavo::dlanes {

inline constexpr int kLanes = 6;
using Lanes = std::array<double, kLanes>;

typedef double V2 __attribute__((vector_size(16)));
typedef uint64_t U2 __attribute__((vector_size(16)));

// 1.5 x 2^52: a double in [2^52, 2^53) has a unit last place, so adding this to a
// value of magnitude below 2^51 rounds it to an integer, and subtracting it again
// gives that integer exactly.
inline constexpr double kRoundBias = 6755399441055744.0;

// Lanes 2p and 2p + 1 of a as one vector, and back.
inline V2 load(const Lanes& a, size_t p) {
    V2 v;
    std::memcpy(&v, a.data() + 2 * p, sizeof v);
    return v;
}
inline void store(Lanes& a, size_t p, V2 v) { std::memcpy(a.data() + 2 * p, &v, sizeof v); }

}  // namespace tavo::dlanes
