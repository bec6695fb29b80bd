// The click generator: coefficients from type and level, pulses, noise and chirps.
#include "engine/Click.h"

#include "engine/FixedPoint.h"

#include <gtest/gtest.h>

using namespace tavo;

namespace {

// Goes through type 0 at level 0 first, so the wanted settings arrive as a change from zero input
// gain.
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
        // The level gain enters squared: level 25 gives 16375, about half of 32767, so e falls to
        // about a quarter. Level 50 takes 32767 itself, not 50 x 655 = 32750.
        const int e = fx::mul(fx::mul(32767, 32767), row.levelScale);
        EXPECT_EQ(c.b1, fx::mul(row.b1, e));
        EXPECT_EQ(c.b0, fx::mul(row.b0, e));
        // The feedback coefficient does not depend on the level, so a level change scales the
        // input but leaves the ring-out time alone.
        EXPECT_EQ(c.a1, row.a1);
    }
    {
        Click c = made(0, 25);  // g = 25 x 655
        const int e = fx::mul(fx::mul(25 * 655, 25 * 655), row.levelScale);
        EXPECT_EQ(c.b1, fx::mul(row.b1, e));
    }
    {
        // Level 0: no input reaches the filter; what is there rings out through a1.
        Click c = made(0, 50);
        c.trigger(32767);
        for (int i = 0; i < 3; ++i) c.process(20000);
        // With an output of 0 the ring-out check below would hold trivially.
        ASSERT_NE(c.output, 0);
        c.set(0, 0);
        EXPECT_EQ(c.b0, 0);
        EXPECT_EQ(c.b1, 0);
        const int before = c.output;
        c.process(20000);
        EXPECT_EQ(c.output, fx::round16(int64_t{c.a1} * before * 2));
    }
}

TEST(Click, WeightsByTypeFamily) {
    // The first and last type of each block of nine, where a wrong range limit would show.
    const struct { int type, noise, pulse, chirp; } cases[] = {
        {0, 32767, 0, 0}, {8, 32767, 0, 0}, {9, 0, 32767, 0}, {17, 0, 32767, 0},
        {18, 0, 32767, 0}, {26, 0, 32767, 0}, {27, 0, 0, 32767}, {35, 0, 0, 32767},
    };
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
    // q is 32766, so the pulse starts at 16383.
    EXPECT_EQ(c.pulseValue, (q + 1) / 2);  // about q / 2
    EXPECT_EQ(c.pulseCounter, 1);
    c.tickF2();  // odd counter: pulse stays
    EXPECT_NE(c.pulseValue, 0);
    // The four-frame tick only runs the counter down; the value is cleared by the next two-frame
    // tick that finds it at 0.
    c.tickF4();
    EXPECT_EQ(c.pulseCounter, 0);
    c.tickF2();
    EXPECT_EQ(c.pulseValue, 0);

    // A pulse of length n lasts (n + 1) / 2 four-frame ticks.
    Click p1 = made(9, 50);  // length 19
    p1.trigger(32767);
    int ticks = 0;
    while (p1.pulseCounter != 0) {
        p1.tickF4();
        ++ticks;
    }
    // (19 + 1) / 2 = 10, the counter falling by about two a tick.
    EXPECT_EQ(ticks, 10);
}

TEST(Click, QuickHitsAddAmplitudesButSetThePulseAnew) {
    Click n = made(0, 50);
    n.trigger(30000);
    const int first = n.noiseAmplitude;
    EXPECT_EQ(first, fx::mul(32767, fx::mul(30000, 30000)));
    n.trigger(30000);
    // One hit gives about 27464, so the second already reaches the limit.
    EXPECT_EQ(n.noiseAmplitude, std::min(2 * first, 32767));
    n.trigger(30000);
    EXPECT_EQ(n.noiseAmplitude, 32767);

    Click p = made(12, 50);
    p.trigger(32767);
    p.trigger(10000);
    // 1526 from the softer hit alone; adding to the first hit's 16383 would give 17909.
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
    // With b1 and a1 at 0 no sample depends on the one before, so the values can follow each other
    // without a reset.
    for (int noise : {12000, -5000, 32767, -32768}) {
        c.process(noise);
        const int src = fx::round16(int64_t{amp} * noise * 2);
        EXPECT_EQ(c.output, fx::round16(int64_t{c.b0} * src * 2));
    }
}

TEST(Click, ChirpSampleOfTwoFullSinesIs32767AndSweepFalls) {
    Click c = made(27, 50);
    c.trigger(32767);
    // 65534 is twice the full sweep envelope of 32767, which puts the start just under 344 + 1377
    // = 1721.
    EXPECT_EQ(c.increment1, fx::round16(int64_t{344} * 65536 + int64_t{1377} * 65534));
    EXPECT_EQ(c.increment2, fx::round16(int64_t{344} * 65536 + int64_t{1377} * 65534 + int64_t{3441} * 65534));
    // Both phases at a quarter cycle: s[512] = 32767 each.
    c.phase1 = 16384;
    c.phase2 = 16384;
    // The sines are read before the phases advance; a step of about 1721 first would miss the
    // peak.
    c.tickF2();
    EXPECT_EQ(c.chirpSample, 32767);
    const int before = c.increment1;
    c.tickF16();
    EXPECT_LT(c.increment1, before);
    // One tick takes the envelope from 32767 to 29695, and the increment follows in the same call.
    EXPECT_EQ(c.sweepEnvelope, (32767 * 29696) >> 15);
}
