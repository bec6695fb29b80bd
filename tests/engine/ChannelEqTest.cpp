// The channel equaliser's coefficients and its flat setting.
#include "engine/ChannelEq.h"

#include "engine/FixedPoint.h"
#include "engine/Tables.h"

#include <gtest/gtest.h>

using namespace tavo;

// Checks which table entries set(freq, gain) picks as coefficients, and that process() keeps its
// fixed-point output and its low state in range. Samples are 16-bit values times 65536, so their
// low 16 bits are a fraction.
TEST(ChannelEq, FlatGainHasNoBandPathAndAbout12dBOfAttenuation) {
    ChannelEq eq;
    eq.set(25, 24);
    EXPECT_EQ(eq.bandGain, 0);
    // 8231 / 32768 is about 0.251, which is the 12 dB in the test's name.
    EXPECT_EQ(eq.directGain, 8231);
    // With no band path the output is the input times the direct gain.
    for (int64_t x : {int64_t{10000} * 65536, int64_t{-20000} * 65536 + 0x8000, int64_t{0}}) {
        const int64_t y = eq.process(x);
        EXPECT_EQ(y, fx::word(fx::wmul(x, 8231)));
    }
}

TEST(ChannelEq, Gain17UsesTheFirstFilterPairAndGain18TheSecond) {
    const auto& W = Tables::get()->W;
    const struct { int gain, fTable, rTable; } cases[] = {
        {0, Tables::kFilter1H, Tables::kFilter1G},
        {17, Tables::kFilter1H, Tables::kFilter1G},
        {18, Tables::kFilter2H, Tables::kFilter2G},
        {48, Tables::kFilter2H, Tables::kFilter2G},
    };
    for (const auto& c : cases) {
        // Both ends and the middle of the frequency range, added to the start of each table.
        for (int freq : {0, 25, 50}) {
            ChannelEq eq;
            eq.set(freq, c.gain);
            EXPECT_EQ(eq.f, W[c.fTable + freq]) << c.gain << "/" << freq;
            EXPECT_EQ(eq.r, W[c.rTable + freq]) << c.gain << "/" << freq;
            EXPECT_EQ(eq.directGain, W[Tables::kEqCurve2 + c.gain]);
        }
    }
}

TEST(ChannelEq, StatesSurviveACoefficientChangeAndStayWords) {
    ChannelEq eq;
    eq.set(30, 40);
    // Alternating signs fill the filter's states, so a reset by the next set() would show.
    for (int i = 0; i < 200; ++i) eq.process((i % 2 == 0 ? 30000 : -30000) * int64_t{65536});
    const int64_t low = eq.low, band = eq.band;
    eq.set(10, 5);
    EXPECT_EQ(eq.low, low);
    EXPECT_EQ(eq.band, band);
    for (int i = 0; i < 2000; ++i) {
        const int64_t y = eq.process((i % 3 == 0 ? 32767 : -32768) * int64_t{65536});
        ASSERT_GE(y, INT32_MIN);
        ASSERT_LE(y, INT32_MAX);
        // Shifting out the fraction leaves the whole part, which must fit 16 bits even at
        // full-scale input.
        ASSERT_GE(eq.low >> 16, -32768);
        ASSERT_LE(eq.low >> 16, 32767);
    }
}
