/*
 * Checks the FM tones, which come in two models: FmChain, here on waves 28, 32 and 33, and FmStack
 * on 29, 30, 31 and 34. Each has its own state in the channel, so tests that cover both choose the
 * fields by t.model. Hits enter through trigger, which sets the timbre envelope and clears the
 * stack's envShift. The F256 tick raises that count again as the envelope is doubled.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/core/FixedPoint.h"
#include "engine/tone/models/FmModel.h"
#include "engine/tone/ToneChannel.h"
#include "engine/tone/ToneRandom.h"
#include "engine/tone/ToneTables.h"
#include "tests/engine/tone/ToneModelTestSupport.h"

namespace tavo {
namespace {

using test::channelOn;

int32_t semitones(int spectra) { return ToneTables::get()->V[ToneTables::kSemitoneRatio + spectra]; }

TEST(FmModel, StackRatiosBySpectra) {
    struct Case { int code; int spectra; int64_t a, d, c; };
    // For code 31 both ratios are linear in spectra: d rises by 640 a step and c falls by 1280. At
    // 50 that gives 33536 + 32000 = 65536 and 129536 - 64000 = 65536, so the two meet. Codes 29,
    // 30 and 34 keep d and c fixed, and 29 and 34 take a from the semitone table.
    const Case cases[] = {
        {31, 0, 1024, 33536, 129536},  {31, 99, 1024, 96896, 2816},    {31, 50, 1024, 65536, 65536},
        {29, 0, semitones(0), 66108, 64412},  {29, 99, semitones(99), 66108, 64412},
        {30, 50, 1024, 94108, 24412},  {34, 99, semitones(99), 94108, 24412},
    };
    for (const Case& c : cases) {
        const FmStackRatios r = fmStackRatios(c.code, c.spectra);
        EXPECT_EQ(r.a, c.a) << c.code << " " << c.spectra;
        EXPECT_EQ(r.d, c.d) << c.code << " " << c.spectra;
        EXPECT_EQ(r.c, c.c) << c.code << " " << c.spectra;
    }
}

TEST(FmModel, StackLevelsScatterOnlyAfterADecayAndNeverForFm2) {
    struct Case { int code; int envShift; bool scattered; };
    const Case cases[] = {{30, 0, false}, {30, 8, true}, {31, 16, true}, {34, 3, true},
                          {29, 0, false}, {29, 8, false}, {29, 16, false}};
    for (const Case& c : cases) {
        ToneChannel t = channelOn(c.code);
        ASSERT_EQ(t.model, ToneModel::FmStack);
        // Writing the count by hand makes the hit find a decayed sound without rendering one.
        // Trigger must read it before clearing it, or the scatter would not happen.
        t.fmStack.envShift = c.envShift;
        XorShiftRandom r;
        t.trigger(20000, r, 0);
        EXPECT_EQ(t.fmStack.base[2], 0x4000);
        // One moved level is enough, since a random draw may leave the other at 0x4000.
        const bool scattered = t.fmStack.base[0] != 0x4000 || t.fmStack.base[1] != 0x4000;
        EXPECT_EQ(scattered, c.scattered) << c.code << " shift " << c.envShift;
        EXPECT_EQ(t.fmStack.envShift, 0);
        // The scatter stays around 16384.
        EXPECT_GT(t.fmStack.base[0], 16384 - 4200);
        EXPECT_LT(t.fmStack.base[0], 16384 + 4200);
    }
}

TEST(FmModel, Fm1LeavesModulatorAStill) {
    ToneChannel t = channelOn(28);
    t.setGain(32767);
    XorShiftRandom r;
    t.trigger(32767, r, 0);
    for (int i = 0; i < 500; ++i) t.process();
    // The phase starts at 0 and must still be there after 500 frames, while B and C advance. Wave
    // 32 below runs the same model with A moving.
    EXPECT_EQ(t.fmChain.phaseA, 0);
    EXPECT_NE(t.fmChain.phaseB, 0);
    EXPECT_NE(t.fmChain.phaseC, 0);

    ToneChannel f5 = channelOn(32);
    f5.setGain(32767);
    f5.trigger(32767, r, 0);
    for (int i = 0; i < 500; ++i) f5.process();
    EXPECT_NE(f5.fmChain.phaseA, 0);
}

TEST(FmModel, RenormalisedOnlyWithExponentialDecay) {
    struct Case { int code; int decayType; int shift; };
    // With decay type 0 the hit of 8000 is low enough for one doubling in a single F256 tick. With
    // type 1 the count stays at 0.
    const Case cases[] = {{28, 0, 1}, {28, 1, 0}, {33, 0, 1}, {29, 0, 1}, {29, 1, 0}, {34, 1, 0}};
    for (const Case& c : cases) {
        ToneSettings s;
        s.decayType = c.decayType;
        ToneChannel t = channelOn(c.code, s);
        XorShiftRandom r;
        t.trigger(8000, r, 0);
        t.tickF256();
        const int shift = t.model == ToneModel::FmChain ? t.fmChain.envShift : t.fmStack.envShift;
        EXPECT_EQ(shift, c.shift) << c.code << " type " << c.decayType;
    }
}

TEST(FmModel, TimbreEnvelopeJumpsAtTheHit) {
    for (int code : {28, 30}) {
        ToneChannel t = channelOn(code);
        XorShiftRandom r;
        t.trigger(24000, r, 0);
        const int32_t level = t.model == ToneModel::FmChain ? t.fmChain.timbEnvLevel : t.fmStack.timbEnvLevel;
        EXPECT_EQ(fx::hi(level), 24000) << code;
    }
}

TEST(FmModel, SilenceValuesOfBothModels) {
    ToneChannel t = channelOn(30);
    XorShiftRandom r;
    t.trigger(30000, r, 0);
    t.choke();
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(t.fmStack.rate1[i], 0x00800000);
        EXPECT_EQ(t.fmStack.rate2[i], 0x00800000);
    }
    EXPECT_EQ(t.fmStack.rate3, 0x400);
    // The channel plays a stack wave, yet the choke must also leave the chain's rates at their
    // silence values.
    EXPECT_EQ(t.fmChain.rate1, 0x00800000);
    EXPECT_EQ(t.fmChain.rate2, 0x00800000);
    EXPECT_EQ(t.fmChain.rate3, 0x400);
}

}  // namespace
}  // namespace tavo
