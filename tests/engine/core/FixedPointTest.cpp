/*
 * Pins down fixed-point arithmetic to the last bit: rounding to even, clamping to 16 and 40 bits,
 * wrapping, and products with Q15 gains. Hand-worked cases fix exact results, and two long sweeps
 * compare pairs of forms that must agree. The sweeps use constant seeds and print the failing
 * input, so a mismatch can be repeated. No state is shared between tests, so their order does not
 * matter.
 */
#include "engine/core/FixedPoint.h"

#include <gtest/gtest.h>

using namespace tavo::fx;

TEST(FixedPoint, RoundingRuleIsHalfToEven) {
    struct Case { int64_t in; int64_t out; };
    // Inputs carry 16 fraction bits: 0x28000 is 2.5 and goes to the even 2, while 0x38000 is 3.5
    // and goes to 4. One unit off a tie, as in 0x18001 and 0x17FFF, the nearer integer wins.
    // -0x18000 is -1.5 and gives -2.
    const Case cases[] = {
        {0x10000, 1}, {0x18000, 2}, {0x28000, 2}, {0x18001, 2}, {0x17FFF, 1},
        {-0x8000, 0}, {-0x18000, -2}, {-0x28000, -2}, {0x8000, 0}, {0x38000, 4},
    };
    for (const Case& c : cases) EXPECT_EQ(reduce16(c.in), c.out) << c.in;
}

TEST(FixedPoint, MulAndSaturation) {
    // 32767 is just under 1.0 in Q15, and its square over 32768 is about 32766.00003, hence 32766.
    EXPECT_EQ(mul(32767, 32767), 32766);
    EXPECT_EQ(mul(-32768, -32768), 32767);  // saturates
    EXPECT_EQ(mul(-32768, 32767), -32767);
    EXPECT_EQ(mul(16384, 16384), 8192);
    EXPECT_EQ(mul(1, 16384), 0);   // 0.5 -> even 0
    EXPECT_EQ(mul(3, 16384), 2);   // 1.5 -> even 2
    EXPECT_EQ(sat16(-40000), -32768);
    EXPECT_EQ(sat16(40000), 32767);
    EXPECT_EQ(sat40(int64_t{1} << 45), kSat40Max);
    EXPECT_EQ(sat40(-(int64_t{1} << 45)), kSat40Min);
}

TEST(FixedPoint, WordsAndWmul) {
    // hi is signed but lo is not: -32768 splits into -1 and +32768, and -1 * 65536 + 32768
    // restores it.
    EXPECT_EQ(hi(static_cast<int32_t>(0xFFFF8000u)), -1);
    EXPECT_EQ(lo(static_cast<int32_t>(0xFFFF8000u)), 0x8000);
    // The two clipped results are uneven: upward overflow gives 0x7FFF0000 with a clear low half,
    // not INT32_MAX, while downward overflow gives INT32_MIN.
    EXPECT_EQ(word(int64_t{1} << 40), static_cast<int32_t>(0x7FFF0000u));
    EXPECT_EQ(word(-(int64_t{1} << 39)), static_cast<int32_t>(0x80000000u));
    EXPECT_EQ(word(0x12345678), 0x12345678);
    // wmul of 1.0 (as 16.16) by half scale: 0.5 in 16.16 units.
    EXPECT_EQ(wmul(int64_t{1} << 16, 16384), 32768);
    EXPECT_EQ(wmul(0x8000, 32767), (0x8000 * 32767) >> 15);
    EXPECT_EQ(wrapAdd(0x7FFFFFFF, 1), static_cast<int32_t>(0x80000000u));
    EXPECT_EQ(wrapShl(-1, 4), -16);
}

TEST(FixedPoint, WordMulQ15WmulQ15FitAndWordFitMatchThePlainForms) {
    // The last gain, 32768, is exactly 1.0 in Q15 and does not fit int16_t, so gains must stay
    // 32-bit.
    const int32_t gains[] = {-32768, -32767, -12345, -1, 0, 1, 2, 16384, 32767, 32768};
    const int64_t edges[] = {0, 1, -1, 0xFFFF, 0x10000, -0x10000, 0x7FFF8000, 0x7FFFFFFF,
                             -0x80000000LL, -0x7FFFFFFF, 0x80000000LL, -0x80000001LL,
                             int64_t{1} << 38, -(int64_t{1} << 39), (int64_t{1} << 39) - 1};
    for (const int32_t g : gains) {
        for (const int64_t x : edges) {
            EXPECT_EQ(wmulQ15Fit(x, g), wmulQ15(x, g)) << x << " * " << g;
            EXPECT_EQ(wordFit(x), word(x)) << x;
            // wordMulQ15 takes a 32-bit value; the cast would cut a wider edge and compare
            // different inputs.
            if (x >= INT32_MIN && x <= INT32_MAX) {
                EXPECT_EQ(wordMulQ15(static_cast<int32_t>(x), g), wmulQ15(x, g)) << x << " * " << g;
            }
        }
        uint64_t state = 0x9E3779B97F4A7C15ull;
        for (int n = 0; n < 20000; ++n) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            const auto x32 = static_cast<int32_t>(static_cast<uint32_t>(state >> 32));
            // Shifting the signed state by 24 leaves a 40-bit value. The further shift by 7 below
            // gives -2^32 to 2^32 - 1, so wordFit meets many values on both sides of the 32-bit
            // limits.
            const int64_t x40 = static_cast<int64_t>(state) >> 24;
            EXPECT_EQ(wordMulQ15(x32, g), wmulQ15(x32, g)) << x32 << " * " << g;
            EXPECT_EQ(wmulQ15Fit(x40, g), wmulQ15(x40, g)) << x40 << " * " << g;
            EXPECT_EQ(wordFit(x40), word(x40)) << x40;
            EXPECT_EQ(wordFit(x40 >> 7), word(x40 >> 7)) << (x40 >> 7);
        }
    }
}

TEST(FixedPoint, Reduce16MatchesThePlainRoundingRule) {
    auto plain = [](int64_t p) {
        const int64_t low = p & 0xFFFF;
        // The shift rounds down, so low is the distance above r for negative p too: -0x8000 gives
        // r = -1 and low = 0x8000, and the odd r moves up to 0.
        int64_t r = p >> 16;
        if (low > 0x8000 || (low == 0x8000 && (r & 1) != 0)) r += 1;
        return r;
    };
    uint64_t x = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 200000; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        const int64_t p = static_cast<int64_t>(x) >> (1 + i % 23);  // magnitudes from 2^62 down to 2^40
        ASSERT_EQ(reduce16(p), plain(p)) << p;
        // Random values hit an exact tie only about once in 65536, so the low half is replaced by
        // 0x7FFF, 0x8000 or 0x8001 in turn.
        const int64_t edge = (p & ~int64_t{0xFFFF}) + 0x7FFF + (i % 3);  // just below, at and above a half
        ASSERT_EQ(reduce16(edge), plain(edge)) << edge;
    }
}

TEST(FixedPoint, SaturationAtAndAroundTheBounds) {
    const int64_t max = kSat40Max, min = kSat40Min;
    const int64_t cases[][2] = {
        {0, 0}, {max, max}, {max + 1, max}, {max - 1, max - 1}, {min, min}, {min - 1, min}, {min + 1, min + 1},
        {INT64_MAX, max}, {INT64_MIN, min}, {int64_t{1} << 40, max}, {-(int64_t{1} << 40), min}, {-1, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(sat40(c[0]), c[1]) << c[0];
    // 65535 and 2^40 show that the whole 64-bit input is compared: their low 16 bits alone would
    // read as -1 and 0.
    const int64_t cases16[][2] = {
        {32767, 32767}, {32768, 32767}, {-32768, -32768}, {-32769, -32768}, {0, 0}, {-1, -1},
        {INT64_MAX, 32767}, {INT64_MIN, -32768}, {int64_t{1} << 40, 32767}, {65535, 32767}, {-65536, -32768},
    };
    for (const auto& c : cases16) EXPECT_EQ(sat16(c[0]), c[1]) << c[0];
}

TEST(FixedPoint, Wrap16KeepsTheLowSixteenBitsAsSigned) {
    // 0x1234ABCD keeps 0xABCD = 43981, and 43981 - 65536 = -21555 = -0x5433.
    const int64_t cases[][2] = {
        {0, 0}, {32767, 32767}, {32768, -32768}, {65535, -1}, {65536, 0}, {-1, -1},
        {-32769, 32767}, {0x12345678, 0x5678}, {0x1234ABCD, -0x5433}, {INT64_MIN, 0}, {INT64_MAX, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(wrap16(c[0]), c[1]) << c[0];
}

TEST(FixedPoint, Round15IsHalfToEvenThenSaturated) {
    // With 15 fraction bits a half is 0x4000, so 0x14000 is 2.5 and gives 2.
    const int64_t cases[][2] = {
        {0x8000, 1}, {0xC000, 2}, {0x14000, 2}, {0xC001, 2}, {0xBFFF, 1}, {0x4000, 0}, {0x4001, 1},
        {-0x4000, 0}, {-0xC000, -2}, {-0x14000, -2}, {int64_t{32767} << 15, 32767},
        {int64_t{32768} << 15, 32767}, {-(int64_t{32769} << 15), -32768},
    };
    for (const auto& c : cases) EXPECT_EQ(round15(c[0]), c[1]) << c[0];
}

TEST(FixedPoint, ShlSat40ShiftsOrSaturates) {
    const int64_t max = kSat40Max, min = kSat40Min;
    struct Case { int64_t v; int k; int64_t out; };
    // Zero stays zero even for a shift of 50. (max >> 3) shifted by 3 still fits, and one more
    // saturates.
    const Case cases[] = {
        {0, 50, 0}, {5, 0, 5}, {-5, 0, -5}, {3, 4, 48}, {-3, 4, -48}, {1, 38, int64_t{1} << 38},
        {1, 39, max}, {-1, 39, min}, {max >> 3, 3, (max >> 3) * 8}, {(max >> 3) + 1, 3, max},
        {min >> 3, 3, min}, {(min >> 3) - 1, 3, min}, {-1, 38, -(int64_t{1} << 38)},
    };
    for (const Case& c : cases) EXPECT_EQ(shlSat40(c.v, c.k), c.out) << c.v << " << " << c.k;
}
