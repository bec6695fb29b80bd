// The noise voice's envelope half: hits, weights, segments, doubling and choke.
#include "engine/noise/NoiseChannel.h"

#include "engine/core/FixedPoint.h"
#include "engine/core/Tables.h"

#include <gtest/gtest.h>

using namespace tavo;

namespace {

NoiseChannel withSettings(int mode, int attack, int decay, int decayType, int decLo) {
    NoiseChannel n;
    n.setEnvSettings(NoiseEnvSettings{mode, attack, decay, decayType, decLo});
    return n;
}

// Runs ticks as the engine would (tick every 2nd frame, gate every 32nd, doubling
// every 256th), for a number of 2-frame ticks.
void run(NoiseChannel& n, int ticks) {
    for (int t = 0; t < ticks; ++t) {
        n.tickF2();
        if (t % 16 == 8) n.tickF32();
        if (t % 128 == 64) n.tickF256();
    }
}

}  // namespace

TEST(NoiseEnvelope, VelocityWeights) {
    const struct { int v, hi, lo; } cases[] = {
        {16384, 3640, 29127}, {32767, 32764, 3}, {8192, 0, 32767}, {4000, 0, 32767},
    };
    for (const auto& c : cases) {
        NoiseChannel n = withSettings(0, 0, 25, 0, 10);
        n.trigger(c.v, false);
        EXPECT_EQ(n.weightHi, c.hi) << c.v;
        EXPECT_EQ(n.weightLo, c.lo) << c.v;
    }
    // With the low-velocity decay off the weights are 32767 and 0 whatever the index.
    NoiseChannel n = withSettings(0, 0, 25, 0, 30);
    n.setEnvSettings(NoiseEnvSettings{0, 0, 25, 0, 0});
    EXPECT_EQ(n.lowVelIndex, 29);  // stale, but unused
    n.trigger(16384, false);
    EXPECT_EQ(n.weightHi, 32767);
    EXPECT_EQ(n.weightLo, 0);
}

TEST(NoiseEnvelope, AttackRisesToTheHitLevelThenDecays) {
    NoiseChannel n = withSettings(0, 10, 25, 0, 0);
    n.trigger(20000, false);
    EXPECT_EQ(n.target, 20000);
    EXPECT_LT(n.envStep, 0);  // negative step: a rise
    int ticks = 0;
    while (n.target != 0) {
        const int before = n.envelopeValue();
        n.tickF2();
        ASSERT_GE(n.envelopeValue(), before);
        ASSERT_LT(++ticks, 100000);
    }
    EXPECT_EQ(n.envelopeValue(), 20000);  // the segment end sets the target exactly
    EXPECT_EQ(n.rate, n.decayRate);
    run(n, 4000);
    EXPECT_LT(n.envelopeValue() >> n.exponent, 20000);
}

TEST(NoiseEnvelope, EchoTriggerDuringARiseDoesNothingButANormalHitRestarts) {
    NoiseChannel n = withSettings(0, 30, 25, 0, 0);
    n.trigger(10000, false);
    n.tickF2();
    const NoiseChannel before = n;
    n.trigger(30000, true);
    EXPECT_EQ(n.target, before.target);
    EXPECT_EQ(n.envStep, before.envStep);
    n.trigger(30000, false);
    EXPECT_EQ(n.target, 30000);
}

TEST(NoiseEnvelope, HitOnASoundingLevelAddsAQuarterAndEqualLevelUsesDifferenceOne) {
    NoiseChannel n = withSettings(0, 0, 40, 0, 0);
    n.trigger(30000, false);
    while (n.target != 0) n.tickF2();
    const int cur = n.envelopeValue();
    n.trigger(8000, false);  // softer hit while decaying: V = cur + v/4
    EXPECT_EQ(n.target, std::min(cur + 2000, 32767));

    NoiseChannel e = withSettings(0, 5, 25, 0, 0);
    e.level = 12000 << 16;
    e.trigger(12000, false);  // cur == v and no target: V = min(cur + v/4, 32767)
    EXPECT_EQ(e.target, 15000);
    NoiseChannel same = withSettings(0, 5, 25, 0, 0);
    same.level = 32767 << 16;
    same.trigger(32767, false);  // V = 32767 = cur: the difference counts as 1
    EXPECT_EQ(same.envStep, fx::word(fx::wmul(same.attackStep, 1)));
}

TEST(NoiseEnvelope, GateCountIsMinusOneUnlessTheDecayTypeIsGate) {
    for (int type : {0, 1}) {
        NoiseChannel n = withSettings(0, 0, 25, type, 0);
        n.trigger(20000, false);
        EXPECT_EQ(n.gateCount, -1) << type;
    }
    NoiseChannel g = withSettings(0, 0, 25, 2, 0);
    g.trigger(20000, false);
    EXPECT_EQ(g.gateCount, Tables::get()->W[Tables::kDecayTime16 + 25]);
    // The gate holds the level, then releases with rate 4096.
    while (g.target != 0) g.tickF2();
    EXPECT_EQ(g.gate, g.gateCount);
    for (int i = 0; i <= g.gateCount; ++i) g.tickF32();
    EXPECT_EQ(g.rate, 4096);
    EXPECT_EQ(g.gate, -1);
}

TEST(NoiseEnvelope, DoublingNeverDuringARiseAndStopsAtExponent16) {
    NoiseChannel n = withSettings(0, 50, 25, 0, 0);
    n.trigger(200, false);
    ASSERT_NE(n.target, 0);
    n.tickF256();
    EXPECT_EQ(n.exponent, 0);
    while (n.target != 0) n.tickF2();
    // A level of 200 doubles while it stays below 16384: seven times.
    for (int i = 0; i < 40; ++i) n.tickF256();
    EXPECT_EQ(n.exponent, 7);
    EXPECT_EQ(n.envelopeValue(), 200 * 128);
    // A level that has decayed to nothing doubles until the exponent reaches 16.
    n.renormDown();
    n.level = 0x0000FFFF;
    for (int i = 0; i < 40; ++i) n.tickF256();
    EXPECT_EQ(n.exponent, 16);
}

TEST(NoiseEnvelope, UndoingTheDoublingRoundsHalfToEven) {
    NoiseChannel n = withSettings(0, 0, 25, 0, 0);
    n.level = (3 << 16) | 0x1234;  // upper half 3
    n.exponent = 1;
    n.section1.low = 5;   // 2.5 -> 2
    n.section1.band = 7;  // 3.5 -> 4
    n.section2.in1 = -3;  // -1.5 -> -2
    n.envStep = -8;
    n.renormDown();
    EXPECT_EQ(n.exponent, 0);
    EXPECT_EQ(n.envelopeValue(), 2);  // 1.5 -> 2
    EXPECT_EQ(n.level & 0xFFFF, 0x1234);
    EXPECT_EQ(n.section1.low, 2);
    EXPECT_EQ(n.section1.band, 4);
    EXPECT_EQ(n.section2.in1, -2);
    EXPECT_EQ(n.envStep, -4);
}

TEST(NoiseEnvelope, ChokeFallsFastAndClearsTheFilter) {
    NoiseChannel n = withSettings(0, 0, 50, 0, 0);
    n.setNoiseWord(65532);
    n.trigger(32767, false);
    while (n.target != 0) n.tickF2();
    for (int i = 0; i < 20; ++i) n.process(20000);
    n.choke();
    EXPECT_EQ(n.section1.low, 0);
    EXPECT_EQ(n.section2.band, 0);
    EXPECT_EQ(n.rate, 1024);
    EXPECT_EQ(n.envStep, 0x800000);
    EXPECT_EQ(n.gate, 0);
    run(n, 400);
    EXPECT_LT(n.envelopeValue() >> n.exponent, 200);
}

TEST(NoiseEnvelope, ClapBurstsRepeatAndChokeEndsTheSeries) {
    NoiseChannel n = withSettings(8, 10, 40, 0, 0);  // CLP5
    n.trigger(32767, false);
    ASSERT_GT(n.repeatCount, 0);
    int rises = 0;
    int prevTarget = n.target;
    for (int t = 0; t < 20000; ++t) {
        n.tickF2();
        if (n.target != 0 && prevTarget == 0) ++rises;
        prevTarget = n.target;
    }
    EXPECT_GE(rises, 1);

    NoiseChannel c = withSettings(8, 10, 40, 0, 0);
    c.trigger(32767, false);
    while (c.target != 0) c.tickF2();  // first burst peaked
    c.choke();
    int laterRises = 0;
    prevTarget = c.target;
    for (int t = 0; t < 20000; ++t) {
        c.tickF2();
        if (c.target != 0 && prevTarget == 0) ++laterRises;
        prevTarget = c.target;
    }
    EXPECT_EQ(laterRises, 0);
}
