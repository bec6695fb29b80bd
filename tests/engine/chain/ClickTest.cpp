// The click generator: coefficients from type and level, pulses, noise and chirps.
#include "engine/chain/Click.h"

#include "engine/core/FixedPoint.h"

#include <gtest/gtest.h>

using namespace tavo;

namespace {

// Exercises the click generator, in which a noise, pulse or chirp source feeds a one-pole filter
// whose gain follows the level. A click is set, then triggered, then advanced by process for each
// frame and by the slower tickF2, tickF4 and tickF16, which move the pulse, chirp and sweep.
// Expected values are rebuilt with the same fixed-point steps, so the order of the roundings
// matters. The last test runs plain clicks beside clicks driven through ClickLanes and requires
// equal outputs and fields.
Click made(int type, int level) {
    Click c;
    c.set(0, 0);
    c.set(type, level);
    return c;
}

}  // namespace

TEST(Click, LevelSetsTheFilterGain) {
    const auto& row = Click::types().rows[0];
    {
        Click c = made(0, 50);  // g = 32767
        const int e = fx::mul(fx::mul(32767, 32767), row.levelScale);
        EXPECT_EQ(c.b1, fx::mul(row.b1, e));
        EXPECT_EQ(c.b0, fx::mul(row.b0, e));
        // The level scales only b0 and b1. The feedback a1 stays as in the row, so a quieter click
        // decays at the same rate.
        EXPECT_EQ(c.a1, row.a1);
    }
    {
        Click c = made(0, 25);  // g = 25 x 655
        // 25 x 655 = 16375, whose square is about 8183, a quarter of full scale. The top level
        // does not follow the 655 step: 50 x 655 would be 32750, not 32767.
        const int e = fx::mul(fx::mul(25 * 655, 25 * 655), row.levelScale);
        EXPECT_EQ(c.b1, fx::mul(row.b1, e));
    }
    {
        // Level 0: no input reaches the filter; what is there rings out through a1.
        Click c = made(0, 50);
        c.trigger(32767);
        for (int i = 0; i < 3; ++i) c.process(20000);
        ASSERT_NE(c.output, 0);
        c.set(0, 0);
        EXPECT_EQ(c.b0, 0);
        EXPECT_EQ(c.b1, 0);
        // process overwrites output, so the old value is saved to predict the next one.
        const int before = c.output;
        c.process(20000);
        EXPECT_EQ(c.output, fx::round16(int64_t{c.a1} * before * 2));
    }
}

TEST(Click, WeightsByTypeFamily) {
    const struct { int type, noise, pulse, chirp; } cases[] = {
        {0, 32767, 0, 0}, {8, 32767, 0, 0}, {9, 0, 32767, 0}, {17, 0, 32767, 0},
        {18, 0, 32767, 0}, {26, 0, 32767, 0}, {27, 0, 0, 32767}, {35, 0, 0, 32767},
    };
    // The cases sit at the ends of the type ranges 0 to 8 (noise), 9 to 26 (pulse) and 27 to 35
    // (chirp), plus the inner pair 17 and 18. Exactly one weight is full in each.
    for (const auto& k : cases) {
        Click c = made(k.type, 40);
        EXPECT_EQ(c.noiseWeight, k.noise) << k.type;
        EXPECT_EQ(c.pulseWeight, k.pulse) << k.type;
        EXPECT_EQ(c.chirpWeight, k.chirp) << k.type;
    }
}

TEST(Click, PulseTypesHaveNoNoiseOrChirpAndP9LastsOneFourFrameTick) {
    Click c = made(17, 50);  // P9, length 1
    c.trigger(32767);
    EXPECT_EQ(c.noiseAmplitude, 0);
    EXPECT_EQ(c.chirpAmplitude, 0);
    const int q = fx::mul(32767, 32767);
    EXPECT_EQ(c.pulseValue, (q + 1) / 2);  // about q / 2
    EXPECT_EQ(c.pulseCounter, 1);
    c.tickF2();  // odd counter: pulse stays
    EXPECT_NE(c.pulseValue, 0);
    c.tickF4();
    EXPECT_EQ(c.pulseCounter, 0);
    // The four-frame tick brings the counter to 0; the pulse value is checked only after the
    // two-frame tick that follows.
    c.tickF2();
    EXPECT_EQ(c.pulseValue, 0);

    // A pulse of length n lasts (n + 1) / 2 four-frame ticks.
    Click p1 = made(9, 50);  // length 19
    p1.trigger(32767);
    int ticks = 0;
    // Length 19 gives (19 + 1) / 2 = 10 ticks. The loop ends only if the counter lands on exactly
    // 0.
    while (p1.pulseCounter != 0) {
        p1.tickF4();
        ++ticks;
    }
    EXPECT_EQ(ticks, 10);
}

TEST(Click, QuickHitsAddAmplitudesButSetThePulseAnew) {
    Click n = made(0, 50);
    n.trigger(30000);
    const int first = n.noiseAmplitude;
    EXPECT_EQ(first, fx::mul(32767, fx::mul(30000, 30000)));
    n.trigger(30000);
    // One hit of 30000 gives about 27500, so two would make about 55000 and the second hit already
    // clamps at 32767.
    EXPECT_EQ(n.noiseAmplitude, std::min(2 * first, 32767));
    n.trigger(30000);
    EXPECT_EQ(n.noiseAmplitude, 32767);

    Click p = made(12, 50);
    p.trigger(32767);
    p.trigger(10000);
    // The weaker second hit replaces a pulse of 16383 by one of about 1526; a sum or a maximum
    // would fail here.
    EXPECT_EQ(p.pulseValue, (fx::mul(10000, 10000) + 1) / 2);
}

TEST(Click, N4PassesTheNoiseStraightThrough) {
    Click c = made(3, 50);
    const int e = fx::mul(fx::mul(32767, 32767), 25600);
    EXPECT_EQ(c.b0, fx::mul(32767, e));
    EXPECT_EQ(c.b1, 0);
    EXPECT_EQ(c.a1, 0);
    c.trigger(32767);
    const int amp = c.noiseAmplitude;
    for (int noise : {12000, -5000, 32767, -32768}) {
        c.process(noise);
        // The source is rounded to 16 bits before the filter gain is applied. Merging the two
        // products into one rounding could differ by a step.
        const int src = fx::round16(int64_t{amp} * noise * 2);
        EXPECT_EQ(c.output, fx::round16(int64_t{c.b0} * src * 2));
    }
}

TEST(Click, ChirpSampleOfTwoFullSinesIs32767AndSweepFalls) {
    Click c = made(27, 50);
    c.trigger(32767);
    // 65534 is twice the full envelope 32767, so the increment is about 344 + 1377 = 1721. The
    // second adds 3441 and comes to about 5162.
    EXPECT_EQ(c.increment1, fx::round16(int64_t{344} * 65536 + int64_t{1377} * 65534));
    EXPECT_EQ(c.increment2, fx::round16(int64_t{344} * 65536 + int64_t{1377} * 65534 + int64_t{3441} * 65534));
    // Both phases at a quarter cycle: s[512] = 32767 each.
    c.phase1 = 16384;
    c.phase2 = 16384;
    c.tickF2();
    EXPECT_EQ(c.chirpSample, 32767);
    const int before = c.increment1;
    c.tickF16();
    EXPECT_LT(c.increment1, before);
    // A 16-frame tick multiplies the envelope by 29696 / 32768 = 0.90625, here from 32767 to
    // 29695.
    EXPECT_EQ(c.sweepEnvelope, (32767 * 29696) >> 15);
}

// The engine steps the six clicks in lanes (ClickLanes) and runs their two-frame
// ticks through the lanes (ClickLanes::tick); each lane must give its click's
// outputs exactly, and the clicks so driven must keep the fields of plain ones,
// through full-scale noise, quick re-triggers and type changes while a click sounds
// (which let the sources add up and saturate).
TEST(Click, LanesStepLikeEachClick) {
    uint32_t seed = 4242;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>(seed >> 16) - 32768;
    };
    const int firstTypes[6] = {0, 4, 8, 12, 22, 31};
    std::array<Click, 6> ref;
    std::array<Click, 6> driven;
    ClickLanes lanes;
    for (int c = 0; c < 6; ++c) {
        ref[static_cast<size_t>(c)] = made(firstTypes[c], 50);
        // Copying the plain click gives both the same start, so a later difference comes from the
        // way they are driven.
        driven[static_cast<size_t>(c)] = ref[static_cast<size_t>(c)];
        lanes.load(c, driven[static_cast<size_t>(c)]);
    }
    int saturated = 0;
    for (int i = 0; i < 8000; ++i) {
        for (int c = 0; c < 6; ++c) {
            Click& k = ref[static_cast<size_t>(c)];
            Click& d = driven[static_cast<size_t>(c)];
            // Hits come staggered by channel, on all six at once (i % 1999 == 3), and ten frames
            // before and after each type change, so the change meets a sounding click.
            if (i % 997 == 40 * c || i % 1999 == 3 || i % 1300 == 640 + c || i % 1300 == 660 + c) {
                const int v = i % 3 == 0 ? 32767 : 20000 + 1000 * c;
                k.trigger(v);
                lanes.trigger(c, d, v);
            }
            if (i % 1300 == 650 + c) {
                // The step of 9 moves between source families: channel 0 goes from type 0 to 9 at
                // frame 650 and on to 27 at frame 1950.
                const int type = (k.type + 9 * (1 + i / 1300)) % Click::kTypes;
                k.set(type, 40 + c);
                lanes.set(c, d, type, 40 + c);
            }
            // At most one tick falls on a frame: two-frame ticks on odd frames, four-frame ticks
            // at 2, 6, 10 and 14 of each sixteen, and the 16-frame tick at 8.
            if (i % 2 == 1) {
                k.tickF2();
                lanes.tickF2(c, d);
            } else if (i % 4 == 2) {
                k.tickF4();
                // The slower ticks go to the driven click itself; only trigger, set and tickF2
                // pass through the lanes.
                d.tickF4();
            } else if (i % 16 == 8) {
                k.tickF16();
                d.tickF16();
            }
            ASSERT_EQ(d.pulseValue, k.pulseValue) << c << " " << i;
            ASSERT_EQ(d.noiseAmplitude, k.noiseAmplitude) << c << " " << i;
            ASSERT_EQ(d.chirpAmplitude, k.chirpAmplitude) << c << " " << i;
            ASSERT_EQ(d.chirpSample, k.chirpSample) << c << " " << i;
            ASSERT_EQ(d.phase1, k.phase1) << c << " " << i;
            ASSERT_EQ(d.increment1, k.increment1) << c << " " << i;
        }
        std::array<int32_t, 6> noise{};
        for (auto& n : noise) n = (i % 5 < 2) ? (i % 2 == 0 ? 32767 : -32768) : next();
        std::array<int, 6> before{};
        for (size_t c = 0; c < 6; ++c) {
            // The lanes also expose the output of the frame before, so it is saved before process
            // replaces it.
            before[c] = ref[c].output;
            ref[c].process(noise[c]);
            if (ref[c].output == 32767 || ref[c].output == -32768 || ref[c].lastSource == 32767 ||
                ref[c].lastSource == -32768)
                ++saturated;
        }
        lanes.step(noise);
        for (size_t c = 0; c < 6; ++c) {
            ASSERT_EQ(lanes.previous[c], before[c]) << c << " " << i;
            ASSERT_EQ(lanes.out[c], ref[c].output) << c << " " << i;
            ASSERT_EQ(lanes.last[c], ref[c].lastSource) << c << " " << i;
        }
    }
    // Proves that the run reached the 16-bit limits, where lane arithmetic could part from the
    // plain click.
    EXPECT_GT(saturated, 0);
}
