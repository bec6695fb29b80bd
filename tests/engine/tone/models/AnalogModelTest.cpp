/*
 * Checks the analog models by setting channel fields and calling single ticks or triggers, then
 * reading the internal state, mostly without rendering sound. Each case starts from a new channel
 * already switched to its wave, so no state carries over. The tests follow the control path:
 * increments become slopes and filter coefficients in the ticks, hits raise the envelopes, the
 * slowest tick rescales quiet ones, and a kill or a change of wave brings them down. The expected
 * numbers are exact fixed-point results, so a change in rounding shows up too.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/tone/models/AnalogModel.h"
#include "engine/core/FixedPoint.h"
#include "engine/tone/ToneChannel.h"
#include "engine/tone/ToneRandom.h"
#include "tests/engine/tone/ToneModelTestSupport.h"

namespace tavo {
namespace {

using test::channelOn;

constexpr int kSine = 23, kTriangle = 26, kSaw = 24, kSquare = 25, kHpSquare = 36, kPulse = 37;

// The width is 328 * (100 - spectra), limited to 32767. Spectra 50 gives 328 * 50 = 16400, while
// spectra 0 would give 32800 and is cut to the limit.
TEST(AnalogModel, PulseWidthFollowsSpectra) {
    struct Case { int spectra; int width; };
    const Case cases[] = {{0, 32767}, {1, 32472}, {50, 16400}, {98, 656}, {99, 328}};
    for (const Case& c : cases) EXPECT_EQ(pulseWidth(c.spectra), c.width) << "spectra " << c.spectra;
}

// The increment is shifted up until it lies in 0x4000 to 0x7FFF, then divided into a constant. For
// the saw, 0x3000 becomes 0x6000 with shift 1. A power of two becomes 0x4000, and 0x20000000 /
// 0x4000 = 32768 wraps to -32768 in 16 bits. The triangle's constant is half as large, so its
// 16384 fits. A zero increment gives slope 0 and shift 15, with no division by zero.
TEST(AnalogModel, PowerOfTwoIncrementGivesTheLowestSlope) {
    struct Case { int wave; int inc; int slope; int shift; };
    const Case cases[] = {
        {kSaw, 0x4000, -32768, 0},     {kSquare, 0x2000, -32768, 1}, {kHpSquare, 0x400, -32768, 4},
        {kPulse, 0x1000, -32768, 2},   {kTriangle, 0x4000, 16384, 0}, {kSaw, 0x3000, 0x20000000 / 0x6000, 1},
        {kSaw, 0, 0, 15},
    };
    for (const Case& c : cases) {
        ToneChannel t = channelOn(c.wave);
        t.inc[0] = c.inc;
        t.tickAnalogF16();
        EXPECT_EQ(t.analog.slope1, c.slope) << "wave " << c.wave << " inc " << c.inc;
        EXPECT_EQ(t.analog.slopeShift1, c.shift) << "wave " << c.wave << " inc " << c.inc;
    }
}

// Spectra 20 and 80 lie equally far from 50 and must settle on the same mix, about half that of
// unison.
TEST(AnalogModel, SpectraFiftyIsUnisonAndTheMainOscillatorLeads) {
    // The glide's rounding stops it at the first value of its dead band, from 0.
    struct Case { int spectra; int mixLow; int mixHigh; };
    const Case cases[] = {{50, 32576, 32576}, {20, 16257, 16257}, {80, 16257, 16257}};
    for (const Case& c : cases) {
        ToneSettings s;
        s.spectra = c.spectra;
        ToneChannel t = channelOn(kSaw, s);
        t.inc[0] = 1000;
        // The mix moves a little per tick, so it needs many ticks to come to rest before it is
        // read.
        for (int i = 0; i < 3000; ++i) t.tickAnalogF16();
        EXPECT_GE(t.analog.oscMix, c.mixLow) << c.spectra;
        EXPECT_LE(t.analog.oscMix, c.mixHigh) << c.spectra;
        if (c.spectra == 50) {
            EXPECT_EQ(t.analog.slope2, t.analog.slope1);  // inc2 == inc[0]
        }
    }
}

// A hit softer than the sounding envelope adds to it instead of restarting it: 8000 / 4 = 2000 on
// top of the present level.
TEST(AnalogModel, SoftHitRaisesTheEnvelopeByAQuarterOfItsVelocity) {
    for (int wave : {kTriangle, kSaw, kSquare, kHpSquare, kPulse}) {
        ToneChannel t = channelOn(wave);
        XorShiftRandom r;
        t.trigger(32767, r, 0);
        for (int i = 0; i < 400; ++i) t.tickAnalogF2();
        const int32_t f = fx::hi(t.analog.env2);
        // These bounds keep the case valid: the level must exceed the second hit's 8000, and
        // adding 2000 must not reach the 16-bit limit.
        ASSERT_GT(f, 8000) << wave;
        ASSERT_LT(f, 30000) << wave;
        t.trigger(8000, r, 0);
        EXPECT_EQ(fx::hi(t.analog.env2), f + 2000) << wave;
        EXPECT_EQ(t.analog.env2Start, f + 2000) << wave;
    }
}

// The rise is linear at 1721 per tick, so a target of 20000 is reached in about 12 ticks. The 22
// ticks run here are enough to see it turn to decay without passing the target.
TEST(AnalogModel, TimbreEnvelopeJumpsForTheSawAndRisesForTheOthers) {
    XorShiftRandom r;
    ToneChannel saw = channelOn(kSaw);
    saw.trigger(20000, r, 0);
    EXPECT_EQ(fx::hi(saw.analog.timbEnvLevel), 20000);
    for (int wave : {kTriangle, kSquare, kHpSquare, kPulse}) {
        ToneChannel t = channelOn(wave);
        t.trigger(20000, r, 0);
        EXPECT_EQ(t.analog.timbTarget, 20000) << wave;
        EXPECT_EQ(fx::hi(t.analog.timbEnvLevel), 0) << wave;
        t.tickAnalogF2();
        EXPECT_EQ(fx::hi(t.analog.timbEnvLevel), 1721) << wave;
        t.tickAnalogF2();
        EXPECT_EQ(fx::hi(t.analog.timbEnvLevel), 2 * 1721) << wave;
        for (int i = 0; i < 20; ++i) t.tickAnalogF2();
        EXPECT_TRUE(t.analog.timbDecaying) << wave;
        EXPECT_LE(fx::hi(t.analog.timbEnvLevel), 20000) << wave;
    }
}

// Square and HpSquare renormalise with either decay type, Saw with neither, and the others only
// with type 0. The shift counts the doublings, and the rate must double with the level or the
// decay would change speed.
TEST(AnalogModel, RenormalisationByModelAndDecayType) {
    struct Case { int wave; int decayType; bool renormalised; };
    const Case cases[] = {
        {kSine, 0, true},      {kSine, 1, false},     {kTriangle, 0, true}, {kTriangle, 1, false},
        {kSaw, 0, false},      {kSaw, 1, false},      {kSquare, 0, true},   {kSquare, 1, true},
        {kHpSquare, 0, true},  {kHpSquare, 1, true},  {kPulse, 0, true},    {kPulse, 1, false},
    };
    for (const Case& c : cases) {
        ToneSettings s;
        s.decayType = c.decayType;
        ToneChannel t = channelOn(c.wave, s);
        XorShiftRandom r;
        t.trigger(8000, r, 0);  // levels below 0x4000: the guard allows a doubling
        const int32_t env2 = fx::hi(t.analog.env2);
        const int32_t rate1 = t.analog.rate1;
        t.tickF256();
        EXPECT_EQ(t.analog.envShift, c.renormalised ? 1 : 0) << "wave " << c.wave << " type " << c.decayType;
        if (c.renormalised) {
            EXPECT_EQ(fx::hi(t.analog.env2), 2 * env2) << c.wave;
            EXPECT_EQ(t.analog.rate1, tm::wholeDouble(rate1)) << c.wave;
        }
    }
}

// Doubling a level of 0x4000 or more would leave the signed 16-bit range, so a full hit must keep
// shift 0.
TEST(AnalogModel, LoudEnvelopeIsNotRenormalised) {
    ToneChannel t = channelOn(kSquare);
    XorShiftRandom r;
    t.trigger(32767, r, 0);
    t.tickF256();
    EXPECT_EQ(t.analog.envShift, 0);
}

TEST(AnalogModel, SilenceAndEntryReset) {
    XorShiftRandom r;
    ToneChannel t = channelOn(kSquare);
    t.trigger(32767, r, 0);
    t.kill(ToneModel::Square);
    // A kill does not clear the envelopes; it loads fixed rates, and the following ticks bring the
    // level down.
    EXPECT_EQ(t.analog.rate1, 0x00800000);
    EXPECT_EQ(t.analog.rate2, 0x00800000);
    EXPECT_EQ(t.analog.rate3, 0x400);
    for (int i = 0; i < 200; ++i) t.tickAnalogF2();
    EXPECT_LT(fx::hi(t.analog.env2), 2000);

    // A hit leaves the envelope and timbre envelope sounding; a switch away and back
    // clears them (the entry reset), keeping the rest of the record.
    t.trigger(32767, r, 0);
    t.tickAnalogF2();
    const uint16_t phase = t.analog.phase1;
    ToneSettings s = t.settings;
    s.wave = kPulse;
    // Setting the wave and then finishing the switch changes the model at once, with no fade
    // frames between.
    t.set(s, 0);
    t.finishWaveSwitch();
    s.wave = kSquare;
    t.set(s, 0);
    t.finishWaveSwitch();
    EXPECT_EQ(t.analog.env1, 0);
    EXPECT_EQ(t.analog.env2, 0);
    EXPECT_EQ(t.analog.timbEnvLevel, 0);
    EXPECT_EQ(t.analog.phase1, phase);
}

// The coefficient is 32768 less twice the increment, with both steps limited to 32767. Increment
// 450 gives 32768 - 900 = 31868, increment 0 gives 32767, and 20000 gives 1. The second
// coefficient is the bitwise complement of the first, here -31869.
TEST(AnalogModel, HighPassCoefficientsOfTheHpSquare) {
    struct Case { int inc; };
    for (const Case c : {Case{0}, Case{450}, Case{9000}, Case{20000}}) {
        ToneChannel t = channelOn(kHpSquare);
        t.inc[0] = c.inc;
        t.tickF4();
        const int x = std::min(2 * c.inc, 32767);
        EXPECT_EQ(t.analog.hpA, std::min(32768 - x, 32767)) << c.inc;
        EXPECT_EQ(t.analog.hpNotA, -t.analog.hpA - 1) << c.inc;
    }
}

TEST(AnalogModel, TriangleIsSymmetricAwayFromItsCorners) {
    // Far from the corners (slope correction saturated) the triangle is |p_s| - 2^14 in Q15.
    // Increment 0x100: normalisation shift 6, slope 0x10000000 / 0x4000.
    const int32_t slope = 0x10000000 / 0x4000;
    // Each phase lies midway between a corner and a zero crossing. For 0xA000 the signed phase is
    // -24576, so the result is 24576 - 16384 = 8192; 0x2000 gives -8192.
    for (int p : {0x2000, 0x6000, 0xA000, 0xE000}) {
        const int64_t v = triangle(static_cast<uint16_t>(p), 0x100, slope, 6);
        const int32_t ps = static_cast<int16_t>(p);
        EXPECT_EQ(fx::round16(v), (ps < 0 ? -ps : ps) - 16384) << p;
    }
}

}  // namespace
}  // namespace tavo
