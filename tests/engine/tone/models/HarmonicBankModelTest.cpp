/*
 * Checks the model that sums a bank of up to 16 partials, with levels taken from the wave's
 * BankWave row. Settings fix how many partials the timbre keeps and the time and rate words, and
 * trigger turns the row into hit levels, drawing one random number for each partial above 0.
 * Sounding levels are stored doubled exponent times, so a new hit has to scale them back before it
 * merges them. A counting random source makes both the number of draws and their effect visible.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/core/FixedPoint.h"
#include "engine/tone/ToneChannel.h"
#include "engine/tone/ToneTables.h"
#include "tests/engine/tone/ToneModelTestSupport.h"

namespace tavo {
namespace {

// Counts draws and returns a fixed value.
class CountingRandom final : public ToneRandom {
public:
    // The argument is ignored, so the value may lie outside the range the caller asked for, and
    // each call counts as one draw.
    int next(int) override {
        ++draws;
        return value;
    }
    int draws = 0;
    int value = 12345;
};

// Hides the shared helper of the same name, so that tests can give timbre and timbre envelope
// directly; other settings keep their defaults.
ToneChannel channelOn(int code, int timbre = 0, int timbEnv = 25) {
    ToneSettings s;
    s.timbre = timbre;
    s.timbEnv = timbEnv;
    return test::channelOn(code, s);
}

TEST(HarmonicBankModel, TimbreCountFromTimbre) {
    struct Case {
        int code;
        int timbre;
        int count;
    };
    // The count is the timbre's share of the partials above 0. Wave 7 has 15 of them, so timbre 25
    // gives 7.5, which comes out as 8.
    const Case cases[] = {{7, 0, 0}, {7, 50, 15}, {7, 25, 8}, {18, 50, 13}, {18, 0, 0}};
    for (const Case& c : cases) {
        const ToneChannel t = channelOn(c.code, c.timbre);
        EXPECT_EQ(t.bank.timbreCount, c.count) << c.code << " " << c.timbre;
    }
}

TEST(HarmonicBankModel, TimeWordsAndRateWordsStayInTheirBounds) {
    for (int code : {0, 7, 18}) {
        for (int timbre : {0, 25, 50}) {
            for (int decay : {0, 25, 50}) {
                for (int timbDec : {0, 25, 50}) {
                    for (int decLo : {0, 1, 51}) {
                        ToneChannel t = channelOn(code, timbre);
                        ToneSettings s = t.settings;
                        s.decay = decay;
                        s.timbDec = timbDec;
                        s.decLo = decLo;
                        t.set(s, 0);
                        t.recompute(ToneChannel::kDecay);
                        // Code 0 is checked for two partials, other codes for the count in their
                        // row. Index 0 is left out of the bounds.
                        const int n = code == 0 ? 2 : bankWave(code).count;
                        for (size_t k = 1; k < static_cast<size_t>(n); ++k) {
                            EXPECT_GE(t.bank.timeHi[k], 205) << code << " " << k;
                            EXPECT_GE(t.bank.timeLo[k], 205) << code << " " << k;
                            // The cast turns a negative word into a huge one, so a single
                            // comparison checks both ends of the range.
                            EXPECT_LE(static_cast<uint32_t>(t.bank.rateHi[k]), 9021634u) << code << " " << k;
                            EXPECT_LE(static_cast<uint32_t>(t.bank.rateLo[k]), 9021634u) << code << " " << k;
                        }
                    }
                }
            }
        }
    }
}

TEST(HarmonicBankModel, AFreshHitDrawsOncePerPartialButKeepsTheLevels) {
    struct Case {
        int code;
        int draws;
    };
    // Timbre 50: every partial keeps its level (no roll-off).
    for (const Case& c : {Case{7, 15}, Case{18, 13}, Case{0, 1}, Case{1, 15}}) {
        ToneChannel t = channelOn(c.code, 50);
        CountingRandom r;
        t.trigger(32767, r, 0);
        EXPECT_EQ(r.draws, c.draws) << c.code;
        const BankWave& w = bankWave(c.code);
        // Partial 0 takes no draw, so the number of partials is draws + 1: 16 for wave 7, 14 for
        // wave 18 and 2 for wave 0.
        for (size_t i = 0; i < static_cast<size_t>(c.draws) + 1; ++i) {
            // The levels match the row although each draw returned 12345, because a hit at
            // exponent 0 does not apply the draws.
            EXPECT_EQ(t.bank.hit[i], w.levels[i]) << c.code << " partial " << i;
        }
    }
}

TEST(HarmonicBankModel, TheShortRowStillMergesItsTopPartials) {
    ToneChannel t = channelOn(18, 50);
    CountingRandom r;
    t.trigger(32767, r, 0);
    // Wave 18 has 14 partials, so slots 14 and 15 get no hit level but still pass through the
    // merge.
    EXPECT_EQ(t.bank.hit[14], 0);
    EXPECT_EQ(t.bank.hit[15], 0);
    EXPECT_EQ(t.bank.level[14], 1);  // merged with level 0: the smallest amplitude
    EXPECT_EQ(t.bank.level[15], 1);
}

TEST(HarmonicBankModel, RollOffFollowsTimbreEnvelopeAndVelocity) {
    // No timbre envelope and timbre 0: only partial 0 takes a level.
    ToneChannel quiet = channelOn(7, 0, 0);
    CountingRandom r;
    quiet.trigger(32767, r, 0);
    // Silent partials draw as well, so the random sequence stays the same whatever the timbre is.
    EXPECT_EQ(r.draws, 15);
    EXPECT_EQ(quiet.bank.hit[0], bankWave(7).levels[0]);
    for (size_t i = 1; i < 16; ++i) EXPECT_EQ(quiet.bank.hit[i], 0) << i;

    // A full timbre envelope at full velocity lifts the rolled-off partials.
    ToneChannel bright = channelOn(7, 0, 50);
    CountingRandom r2;
    bright.trigger(32767, r2, 0);
    ToneChannel mid = channelOn(7, 0, 25);
    CountingRandom r3;
    mid.trigger(32767, r3, 0);
    for (size_t i = 1; i < 16; ++i) {
        if (bankWave(7).levels[i] > 200) {
            EXPECT_GT(bright.bank.hit[i], mid.bank.hit[i]) << i;
        }
    }
}

TEST(HarmonicBankModel, ADecayedHitScattersTheLevels) {
    ToneChannel t = channelOn(7, 50);
    CountingRandom r;
    r.value = -20000;
    // A nonzero exponent marks the old sound as decayed, which makes this hit apply its draws. The
    // negative value lowers partials 1 and 2, while partial 0 keeps its row level.
    t.bank.exponent = 4;
    t.trigger(32767, r, 0);
    const BankWave& w = bankWave(7);
    EXPECT_EQ(t.bank.hit[0], w.levels[0]);
    EXPECT_LT(t.bank.hit[1], w.levels[1]);
    EXPECT_LT(t.bank.hit[2], w.levels[2]);
    EXPECT_EQ(t.bank.exponent, 0);
}

TEST(HarmonicBankModel, AHitReadsTheSoundingLevelsAtTheExponent) {
    // Model 11 never scatters, so the two channels differ only in how their
    // sounding levels are stored.
    ToneChannel scaled = channelOn(0, 50);
    ToneChannel plain = channelOn(0, 50);
    // Exponent 2 means stored at four times the real level: 4000, 8000 and 12000 stand for the
    // 1000, 2000 and 3000 given to the plain channel.
    scaled.bank.exponent = 2;
    scaled.bank.env1 = 4000 << 16;
    scaled.bank.env[0] = 8000 << 16;
    scaled.bank.env[1] = 12000 << 16;
    plain.bank.env1 = 1000 << 16;
    plain.bank.env[0] = 2000 << 16;
    plain.bank.env[1] = 3000 << 16;
    CountingRandom r1, r2;
    scaled.trigger(20000, r1, 0);
    plain.trigger(20000, r2, 0);
    EXPECT_EQ(scaled.bank.exponent, 0);
    EXPECT_EQ(scaled.bank.level, plain.bank.level);
    EXPECT_EQ(scaled.bank.level1, plain.bank.level1);
    EXPECT_EQ(scaled.bank.phase, plain.bank.phase);
}

TEST(HarmonicBankModel, RenormalisationDoublesUntilTheGuardWordsAreHigh) {
    ToneChannel t = channelOn(7);
    t.bank.env1 = 0x10000000;
    t.bank.env[0] = 0x20000000;
    // The linear step has to double along with the levels, or the decay would run at half speed
    // after the rescale.
    t.bank.step1 = 0x00010000;
    t.renormBank();
    EXPECT_EQ(t.bank.exponent, 1);
    EXPECT_EQ(t.bank.env1, 0x20000000);
    EXPECT_EQ(t.bank.env[0], 0x40000000);
    EXPECT_EQ(t.bank.step1, 0x00020000);
    t.renormBank();  // env[0] is above 0x3FFFFFFF now
    EXPECT_EQ(t.bank.exponent, 1);
    // With env[0] cleared and env1 at 0x20000000 the guard would allow another doubling, so only
    // the limit of 16 can stop this one.
    t.bank.env[0] = 0;
    t.bank.exponent = 16;
    t.renormBank();  // at most 16
    EXPECT_EQ(t.bank.exponent, 16);
}

TEST(HarmonicBankModel, KillAndEntryReset) {
    ToneChannel t = channelOn(0);
    t.bank.env.fill(0x10000);
    t.bank.env1 = 0x10000;
    t.kill(ToneModel::BankPair);
    EXPECT_EQ(t.bank.step1, 0x00800000);
    // All 16 slots get the silence values, although this model sounds just two partials.
    for (size_t k = 0; k < 16; ++k) {
        EXPECT_EQ(t.bank.step[k], 0x00800000);
        EXPECT_EQ(t.bank.rate[k], 0x400);
    }
    t.enterBank();  // model 11 clears env1, env[0] and env[1]
    EXPECT_EQ(t.bank.env1, 0);
    EXPECT_EQ(t.bank.env[1], 0);
    // Still holds the value from the fill, which shows that the reset stops after env[1].
    EXPECT_EQ(t.bank.env[2], 0x10000);
}

}  // namespace
}  // namespace tavo
