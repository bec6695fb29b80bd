/*
 * Checks two resonant tone models, the bridge one on wave 35 and the ring one on waves 38 and 39.
 * Some tests use ToneDriver, which renders frames and runs the channel's ticks on the way; others
 * trigger a bare ToneChannel or call a single tick, so that hand-written state is not moved first.
 * Both models keep an exponent counting the doublings of their decaying state. A hit shifts the
 * old state down by it, merges the new level and restarts at exponent 0.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/FixedPoint.h"
#include "engine/core/Tables.h"
#include "engine/tone/ToneChannel.h"
#include "engine/tone/ToneTables.h"
#include "tests/engine/tone/ToneDriver.h"
#include "tests/engine/tone/ToneModelTestSupport.h"

namespace tavo {
namespace {

using test::ToneDriver;

ToneSettings withWave(int code) {
    ToneSettings s;
    s.wave = code;
    return s;
}

TEST(TBridgeModel, TimbreAndEnvelopeAtZeroSoundOnlyTheFundamental) {
    ToneSettings s = withWave(35);
    s.timbre = 0;
    s.timbEnv = 0;
    ToneDriver d(0, s);
    d.hit(32767);
    d.frame();
    EXPECT_EQ(d.tone.tbridge.balance, 32767);
    EXPECT_EQ(d.tone.tbridge.secondLevel, 0);
    EXPECT_LE(fx::hi(d.tone.tbridge.env3), 1);  // merge never returns 0
    EXPECT_GT(fx::hi(d.tone.tbridge.env2), 0);
}

TEST(TBridgeModel, BalanceFollowsTimbreEnvelopeAndVelocity) {
    const int32_t* V = ToneTables::get()->V;
    struct Case {
        int timbre;
        int timbEnv;
        int velocity;
        int idx;
    };
    // The table index is the timbre plus the timbre envelope scaled by velocity. With envelope 25,
    // a velocity of 16384 takes half, 12.5, and lands on 12.
    const Case cases[] = {{50, 0, 0, 50}, {25, 0, 32767, 25}, {0, 50, 32767, 50}, {0, 25, 16384, 12}};
    for (const Case& c : cases) {
        ToneSettings s;
        s.timbre = c.timbre;
        s.timbEnv = c.timbEnv;
        ToneChannel t = test::channelOn(35, s);
        XorShiftRandom r;
        t.trigger(c.velocity, r, 0);
        EXPECT_EQ(t.tbridge.balance, V[3568 + c.idx]) << c.timbre << " " << c.timbEnv;
        // The second row starts 51 entries after the first, one for each index from 0 to 50.
        EXPECT_EQ(t.tbridge.secondLevel, V[3619 + c.idx]) << c.timbre << " " << c.timbEnv;
    }
}

TEST(TBridgeModel, PeriodsAndSweepFactorsFromTheIncrements) {
    ToneChannel t = test::channelOn(35);
    struct Case {
        int32_t inc;
        int32_t period;
    };
    // The period is 65535 / inc rounded down: 450 gives 145 and 32767 gives 2. An increment of 0
    // has no quotient and takes the longest period, 65535, and so does 0x10000.
    const Case cases[] = {{0, 65535}, {1, 65535}, {450, 145}, {32767, 2}, {0x10000, 65535}};
    for (const Case& c : cases) {
        t.inc[0] = c.inc;
        t.inc[1] = c.inc;
        t.tickTBridgeF16();
        EXPECT_EQ(t.tbridge.period0, c.period) << c.inc;
        EXPECT_EQ(t.tbridge.period1, c.period) << c.inc;
        // The factor is looked up by half the period, so 145 uses 72.
        EXPECT_EQ(t.tbridge.factor0, envPeakFactor(c.period >> 1)) << c.inc;
    }
}

TEST(TBridgeModel, AHitSweepsThePitchDownAndHoldsTheEnvelopes) {
    ToneDriver d(0, withWave(35));
    // Frames before the hit let the ticks derive the periods from the increments; the hit then
    // copies period0 into its hold counter.
    d.render(64);
    const int32_t period0 = d.tone.tbridge.period0;
    EXPECT_EQ(period0, 65535 / d.tone.inc[0]);
    d.hit();
    d.frame();
    EXPECT_EQ(d.tone.tbridge.hold0, period0);
    // The first frame runs about three times too fast; the sweep falls back.
    const int32_t before = d.tone.tbridge.sweep0;
    EXPECT_LT(before, 32767);
    d.render(200);
    EXPECT_LT(d.tone.tbridge.sweep0, before / 4);
    // env2 holds for period0 2-frame ticks after the hit.
    ToneDriver e(0, withWave(35));
    e.render(64);
    e.hit();
    e.frame();
    // Comparable with level() because the exponent is still 0 this soon after the hit.
    const int32_t held = e.tone.tbridge.env2;
    // (read at the renormalisation count: the F256 tick may double it meanwhile)
    auto level = [&] { return (int64_t{fx::hi(e.tone.tbridge.env2)} << 16 >> e.tone.tbridge.exponent) + fx::lo(e.tone.tbridge.env2); };
    // The hold lasts period0 ticks of two frames each. Stopping 4 frames short stays inside it,
    // and the 40 frames that follow carry the envelope past its end.
    e.render(static_cast<size_t>(2 * period0 - 4));
    EXPECT_EQ(level(), held);
    e.render(40);
    EXPECT_LT(level(), held);
}

TEST(TBridgeModel, AHitOnADecayedSoundReadsItAtItsExponent) {
    ToneChannel t = test::channelOn(35);
    XorShiftRandom r;
    t.tbridge.exponent = 16;
    // A full-scale word makes the shift visible: 32767 >> 16 is 0, so nothing of it may reach the
    // merge. Read without the exponent, it would swamp the hit of 20000.
    t.tbridge.env3 = 0x7FFF0000;
    t.trigger(20000, r, 0);
    EXPECT_EQ(t.tbridge.exponent, 0);
    // At exponent 16 the sounding resonance counts as silent: the new level alone.
    ToneChannel u = test::channelOn(35);
    XorShiftRandom r2;
    u.trigger(20000, r2, 0);
    EXPECT_EQ(fx::hi(t.tbridge.env3), fx::hi(u.tbridge.env3));
}

TEST(RingModel, AnUndisturbedHitGivesFullGains) {
    ToneDriver d(0, withWave(38));
    d.hit();
    d.frame();
    for (int32_t g : d.tone.ring.gain) EXPECT_EQ(g, 32767);
    EXPECT_EQ(d.tone.ring.strikeLevel, 32767);
    EXPECT_EQ(d.tone.ring.exponent, 0);
}

TEST(RingModel, ADecayedHitScattersGainsDownwards) {
    ToneChannel t = test::channelOn(38);
    XorShiftRandom r;
    // Exponent 16 marks a fully decayed sound, which is what makes the hit scatter its gains. Full
    // gain is the ceiling, so scatter can only lower them.
    t.ring.exponent = 16;
    t.ring.stage = {5, -5, 100, -100};
    t.trigger(20000, r, 0);
    bool lower = false;
    for (int32_t g : t.ring.gain) {
        EXPECT_LE(g, 32767);
        EXPECT_GE(g, 0);
        lower = lower || g < 32767;
    }
    EXPECT_TRUE(lower);
    // At exponent 16 the stages collapse to 0 or -1 by their sign.
    const std::array<int32_t, 4> collapsed{0, -1, 0, -1};
    EXPECT_EQ(t.ring.stage, collapsed);
}

TEST(RingModel, StagesAreRescaledToTheNewExponent) {
    ToneChannel t = test::channelOn(38);
    XorShiftRandom r;
    t.ring.exponent = 3;
    t.ring.stage = {800, -800, 0x12340, 7};
    t.trigger(20000, r, 0);
    // A shift by 3 gives 100 and -100 for the first two and 0 for the 7. The third keeps its low
    // 16 bits first: 0x12340 becomes 0x2340, then 0x468.
    const std::array<int32_t, 4> rescaled{100, -100, 0x2340 >> 3, 0};
    EXPECT_EQ(t.ring.stage, rescaled);
}

TEST(RingModel, SofterHitRaisesTheFilterTargetByAQuarter) {
    struct Case {
        int filterLevel;
        int v;
        int target;
    };
    // A hit below the current level adds a quarter of itself: 20000 + 8000 / 4 = 22000. A louder
    // or equal hit sets its own level, and 32767 + 7500 is capped at 32767.
    const Case cases[] = {{20000, 8000, 22000}, {8000, 20000, 20000}, {32000, 32000, 32000}, {32767, 30000, 32767}};
    for (const Case& c : cases) {
        ToneChannel t = test::channelOn(38);
        t.ring.filterEnv = c.filterLevel << 16;
        XorShiftRandom r;
        t.trigger(c.v, r, 0);
        EXPECT_EQ(t.ring.filterTarget, c.target) << c.filterLevel << " " << c.v;
        EXPECT_EQ(t.ring.filterFalling, 0);
    }
}

TEST(RingModel, FilterEnvelopeRisesToItsTargetThenFalls) {
    ToneDriver d(0, withWave(38));
    d.hit(20000);
    d.frame();
    EXPECT_EQ(d.tone.ring.filterTarget, 20000);
    int ticks = 0;
    // The limit of 1000 ends the loop if the target is never reached, and the tick count below
    // then fails.
    while (d.tone.ring.filterFalling == 0 && ticks < 1000) {
        d.render(4);
        ++ticks;
    }
    EXPECT_EQ(fx::hi(d.tone.ring.filterEnv), 20000);
    // The rise is 3441 a tick, rounded up to whole ticks: 20000 / 3441 is 5.8, so 6. The sixth
    // step would reach 20646 and is cut to the target.
    EXPECT_EQ(ticks, (20000 + 3440) / 3441);
    d.render(4000);
    EXPECT_LT(fx::hi(d.tone.ring.filterEnv), 20000);
}

TEST(RingModel, FullTimbreSaturatesTheCoefficient) {
    // Low, middle and high pitch must agree, since at timbre 50 the coefficient is at its limit
    // whatever the pitch is.
    for (int pitch : {0, 120, 255}) {
        ToneSettings s = withWave(39);
        s.timbre = 50;
        s.pitch = pitch;
        ToneDriver d(0, s);
        d.hit();
        d.render(8);
        EXPECT_EQ(d.tone.ring.coefC, 32767) << pitch;
        EXPECT_EQ(d.tone.ring.coefB, 0) << pitch;
    }
}

TEST(RingModel, Env1DrivesPartialsZeroAndOneAlike) {
    // With only env1 sounding, partials 0 and 1 contribute 4 y hi(env1) each.
    // One frame with partial 0 at phase 0x2000 and partial 1 at `phase1`.
    auto frame = [](uint16_t phase1) {
        ToneChannel t = test::channelOn(38);
        t.setGain(32767);
        t.ring.env1 = 1000 << 16;
        // The same coefficient pair that full timbre gives in the test above, set by hand because
        // no tick runs before processRing.
        t.ring.coefC = 32767;
        t.ring.coefB = 0;
        t.ring.phase[0] = 0x2000;
        t.ring.phase[1] = phase1;
        return t.processRing();
    };
    EXPECT_NE(frame(0x2000), 0);
    // The 16-bit phases 0x2000 and 0xE000 add up to a full turn, so their sines are equal and
    // opposite. An exact 0 therefore needs both partials to have the same gain.
    EXPECT_EQ(frame(0xE000), 0);  // opposite sine: the two cancel
}

}  // namespace
}  // namespace tavo
