// The channel equaliser's coefficients and its flat setting.
#include "engine/chain/ChannelEq.h"

#include "engine/core/FixedPoint.h"
#include "engine/core/Tables.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

using namespace tavo;

// Checks the channel equaliser from two sides: the coefficients that set picks from the shared
// tables, and the sample path through process. The stepping tests build a ChannelEq, call set,
// then feed 16.16 words one frame at a time, since the low and band states carry over from frame
// to frame. The lane test runs six equalisers beside one EqLanes and compares outputs and states
// after each step.
TEST(ChannelEq, FlatGainHasNoBandPathAndAbout12dBOfAttenuation) {
    ChannelEq eq;
    eq.set(25, 24);
    EXPECT_EQ(eq.bandGain, 0);
    // 8231 / 32768 is about 0.251, which is the 12 dB of attenuation in the test's name.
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
    for (int i = 0; i < 200; ++i) eq.process((i % 2 == 0 ? 30000 : -30000) * int64_t{65536});
    // The alternating input has charged both states by now, so a set that cleared them would show
    // in the two checks below.
    const int64_t low = eq.low, band = eq.band;
    eq.set(10, 5);
    EXPECT_EQ(eq.low, low);
    EXPECT_EQ(eq.band, band);
    for (int i = 0; i < 2000; ++i) {
        const int64_t y = eq.process((i % 3 == 0 ? 32767 : -32768) * int64_t{65536});
        ASSERT_GE(y, INT32_MIN);
        ASSERT_LE(y, INT32_MAX);
        // The upper half must fit 16 bits, which means that the whole state fits a signed 32-bit
        // word.
        ASSERT_GE(eq.low >> 16, -32768);
        ASSERT_LE(eq.low >> 16, 32767);
    }
}

// The engine steps the six equalisers in lanes (EqLanes); each lane must give its
// equaliser's outputs and states exactly, also through full-scale square waves that
// drive the states and sums beyond 32 bits (where the lanes take ChannelEq::process)
// and setting changes while the states ring.
TEST(ChannelEq, LanesStepLikeEachEqualiser) {
    uint32_t seed = 99;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int32_t>(seed);
    };
    const struct { int freq, gain; } settings[6] = {{30, 40}, {50, 48}, {0, 0}, {25, 24}, {45, 17}, {10, 18}};
    std::array<ChannelEq, 6> ref;
    EqLanes lanes;
    for (size_t c = 0; c < 6; ++c) {
        // ref[c] gets its setting nowhere else in this test, so the call has to set up the
        // equaliser as well as its lane.
        lanes.set(static_cast<int>(c), ref[c], settings[c].freq, settings[c].gain);
    }
    int beyond = 0;
    for (int i = 0; i < 12000; ++i) {
        std::array<int64_t, 6> expected{};
        for (size_t c = 0; c < 6; ++c) {
            // Channels change one frame apart, every 1500 frames. Channel 0 at frame 2200 goes to
            // frequency 30 + 7 = 37 and gain (40 + 11) % 49 = 2; the remainders keep the settings
            // within 0 to 50 and 0 to 48.
            if (i % 1500 == 700 + static_cast<int>(c)) {
                lanes.set(static_cast<int>(c), ref[c], (settings[c].freq + 7 * (i / 1500)) % 51,
                          (settings[c].gain + 11 * (i / 1500)) % 49);
            }
            // Each input kind lasts 3000 frames, so 12000 frames run through all four once.
            const int phase = (i / 3000) % 4;
            int32_t x = 0;
            if (phase == 0) x = next();
            else if (phase == 1) x = (i / (2 + static_cast<int>(c))) % 2 == 0 ? INT32_MAX : INT32_MIN;
            else if (phase == 2) x = (i % 3 == 0 ? 32767 : -32768) * 65536;
            else x = next() >> (static_cast<int>(c) + 4);
            lanes.in[c] = x;
            lanes.out[c] = 0;
            expected[c] = ref[c].process(x);
            for (int64_t v : {ref[c].low, ref[c].band, expected[c]}) {
                if ((v >> 16) == 32767 || (v >> 16) == -32768) ++beyond;
            }
        }
        lanes.step();
        for (size_t c = 0; c < 6; ++c) {
            ASSERT_EQ(lanes.out[c], expected[c]) << c << " " << i;
            // A double holds whole numbers up to 2^53 exactly, so comparing the states for
            // equality is sound.
            ASSERT_EQ(lanes.low[c], static_cast<double>(ref[c].low)) << c << " " << i;
            ASSERT_EQ(lanes.band[c], static_cast<double>(ref[c].band)) << c << " " << i;
        }
    }
    // Without a value at the 16-bit limits the run would not have tested the full-scale case.
    EXPECT_GT(beyond, 0);
}
