/*
 * Drives the cymbal model on waves 21 and 22 through a ToneChannel and reads its fields directly.
 * A hit goes in through trigger, the ticks then move or rescale the envelope, and process gives
 * the sound. Envelope words carry their level in the upper 16 bits, and envShift counts how often
 * the state has been doubled since the hit. Tests that need a decayed state either run ticks first
 * or write the fields before the hit.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/tone/models/CymbalModel.h"
#include "engine/core/FixedPoint.h"
#include "engine/tone/ToneChannel.h"
#include "engine/tone/ToneRandom.h"
#include "engine/tone/ToneTables.h"
#include "tests/engine/tone/ToneModelTestSupport.h"

namespace tavo {
namespace {

using test::channelOn;

TEST(CymbalModel, EachWaveUsesItsOwnRatioRow) {
    struct Case { int wave; int row; };
    const Case cases[] = {{21, 21}, {22, 22}};
    for (const Case& c : cases) {
        ToneChannel t = channelOn(c.wave);
        ASSERT_EQ(t.model, ToneModel::Cymbal);
        // Entry 0 of the row is skipped: steps[0] comes from entry 1 and steps[4] from entry 5.
        for (size_t i = 0; i < 5; ++i) EXPECT_EQ(t.steps[i], cymbalSteps(c.row)[i + 1]) << c.wave << " " << i;
    }
    ToneChannel c1 = channelOn(21);
    ToneChannel c2 = channelOn(22);
    c1.computeIncrements();
    c2.computeIncrements();
    EXPECT_EQ(c1.inc[0], c2.inc[0]);
    EXPECT_NE(c1.inc[1], c2.inc[1]);
}

TEST(CymbalModel, SilentEnvelopeSumsToNothing) {
    ToneChannel t = channelOn(21);
    t.setGain(32767);
    t.computeIncrements();
    for (int i = 0; i < 3000; ++i) {
        // One F4 tick falls in every four frames, so the envelope code runs too and must keep a
        // silent channel at exactly 0.
        if (i % 4 == 2) t.tickF4();
        ASSERT_EQ(t.process(), 0) << i;
    }
    // The squares still run from their constructor phases.
    EXPECT_NE(t.cymbal.phases[0], 7);
}

TEST(CymbalModel, HitSetsTheEnvelopeAndSoftHitsAddAQuarter) {
    XorShiftRandom r;
    ToneChannel t = channelOn(21);
    t.trigger(30000, r, 0);
    EXPECT_EQ(fx::hi(t.cymbal.env), 30000);
    EXPECT_EQ(t.cymbal.envStart, 30000);
    EXPECT_EQ(fx::hi(t.cymbal.timbEnvLevel), 30000);
    for (int i = 0; i < 300; ++i) t.tickCymbalF4();
    const int32_t c = fx::hi(t.cymbal.env);
    ASSERT_GT(c, 4000);
    // Below 28000 the quarter of 8000 still fits under 32767, so the cap cannot disturb the sum
    // checked next.
    ASSERT_LT(c, 28000);
    t.trigger(8000, r, 0);
    EXPECT_EQ(fx::hi(t.cymbal.env), c + 2000);
    EXPECT_EQ(t.cymbal.envStart, c + 2000);
    // Near the top the raised level is capped at full scale.
    t.trigger(32767, r, 0);
    // A quarter of 32000 on top of 32767 would be 40767, too large for a 16-bit level.
    t.trigger(32000, r, 0);
    EXPECT_EQ(fx::hi(t.cymbal.env), 32767);
}

TEST(CymbalModel, HitBringsFilterStatesBackToScale) {
    XorShiftRandom r;
    ToneChannel t = channelOn(21);
    t.cymbal.envShift = 3;
    t.cymbal.lp[0] = 0x12345;
    t.cymbal.band = -800;
    t.cymbal.high = 1234;
    t.trigger(20000, r, 0);
    // The low 16 bits are taken before the shift: 0x12345 becomes 0x2345, which is 9029, and 9029
    // >> 3 is 1128.
    EXPECT_EQ(t.cymbal.lp[0], 0x2345 >> 3);
    EXPECT_EQ(t.cymbal.band, -100);
    EXPECT_EQ(t.cymbal.high, 1234);  // not rescaled
    EXPECT_EQ(t.cymbal.envShift, 0);
}

TEST(CymbalModel, RenormalisedWithEitherDecayTypeAndTheLinearRateDoubles) {
    for (int decayType : {0, 1}) {
        ToneSettings s;
        s.decayType = decayType;
        ToneChannel t = channelOn(22, s);
        XorShiftRandom r;
        t.trigger(8000, r, 0);
        // Read before the tick, which doubles the rate together with the level so that the linear
        // fall keeps its real speed.
        const int32_t rate = t.cymbal.rateLin;
        t.cymbal.lp[1] = 300;
        t.tickF256();
        EXPECT_EQ(t.cymbal.envShift, 1) << decayType;
        EXPECT_EQ(fx::hi(t.cymbal.env), 16000) << decayType;
        EXPECT_EQ(t.cymbal.rateLin, 2 * rate) << decayType;
        EXPECT_EQ(t.cymbal.lp[1], 600) << decayType;
    }
    // Above half scale the guard holds the count.
    ToneChannel t = channelOn(21);
    XorShiftRandom r;
    t.trigger(20000, r, 0);
    t.tickF256();
    EXPECT_EQ(t.cymbal.envShift, 0);
}

TEST(CymbalModel, SilenceValues) {
    ToneChannel t = channelOn(21);
    XorShiftRandom r;
    t.trigger(30000, r, 0);
    t.choke();
    EXPECT_EQ(t.cymbal.rateLin, 0x00800000);
    EXPECT_EQ(t.cymbal.rateExp, 0x400);
}

}  // namespace
}  // namespace tavo
