// Drive, sample and hold, ring modulation, and the bypass at amount 0.
#include "engine/chain/Distortion.h"

#include "engine/core/FixedPoint.h"
#include "engine/core/Tables.h"

#include <gtest/gtest.h>

using namespace tavo;

namespace {
// Tests the three distortion types behind one set and process pair. set loads the table words for
// the chosen type when the amount is above 0, and process then shapes one 16.16 word per call,
// moving a 16-bit phase for sample and hold or ring modulation. Because phases and loaded words
// persist between calls, several tests check what a later set leaves alone.
const auto& W() { return Tables::get()->W; }
}  // namespace

TEST(Distortion, AmountZeroPassesTheInputAndFreezesThePhases) {
    for (DistType type : {DistType::Drive, DistType::SampleHold, DistType::Ring}) {
        Distortion d;
        d.set(20, type);
        for (int i = 0; i < 37; ++i) d.process(int64_t{1000 + i} * 65536);
        const uint16_t hold = d.holdPhase, ring = d.ringPhase;
        d.set(0, type);
        // 2^38 lies far outside a 32-bit word, so equality also shows that the bypass neither
        // limits nor rounds.
        for (int64_t x : {int64_t{0}, int64_t{123456789}, -int64_t{5} * 65536 - 7, int64_t{1} << 38})
            EXPECT_EQ(d.process(x), x);
        EXPECT_EQ(d.holdPhase, hold);
        EXPECT_EQ(d.ringPhase, ring);
        d.set(20, type);  // resumes where it stopped
        d.process(65536);
        if (type == DistType::SampleHold) {
            // The cast wraps the sum at 65536, as the 16-bit phase does.
            EXPECT_EQ(d.holdPhase, static_cast<uint16_t>(hold + (W()[Tables::kSampleHoldInc + 20] & 0xFFFF)));
        }
        if (type == DistType::Ring) {
            EXPECT_EQ(d.ringPhase, static_cast<uint16_t>(ring + (W()[Tables::kRingModInc + 20] & 0xFFFF)));
        }
    }
}

TEST(Distortion, TypeChangeAtAmountZeroLoadsOnlyTheNewTypesWordsAtTheRaise) {
    Distortion d;
    d.set(10, DistType::Drive);
    EXPECT_EQ(d.driveGain, W()[Tables::kDriveGain + 10]);
    d.set(0, DistType::Ring);
    // Selecting the type at amount 0 loads nothing; the increment arrives with the first amount
    // above 0.
    EXPECT_EQ(d.ringIncrement, 0);
    d.set(30, DistType::Ring);
    EXPECT_EQ(d.ringIncrement, W()[Tables::kRingModInc + 30]);
    EXPECT_EQ(d.driveGain, W()[Tables::kDriveGain + 10]);  // kept
    EXPECT_EQ(d.holdIncrement, 0);
}

TEST(Distortion, SampleAndHoldSamplesOncePerCycleAtTheUpwardMidpoint) {
    Distortion d;
    d.set(25, DistType::SampleHold);
    const uint32_t inc = static_cast<uint32_t>(W()[Tables::kSampleHoldInc + 25]) & 0xFFFFu;
    ASSERT_GT(inc, 0u);
    uint32_t phase = 0;
    int samples = 0;
    int expectedSamples = 0;
    int held = 0;
    for (int f = 0; f < 20000; ++f) {
        // The input climbs by 37 each frame, so holding the wrong frame gives a different value.
        // 0x1234 adds a fraction to tell the sampling frame from the held ones.
        const int64_t x = int64_t{(f * 37) % 20000 - 10000} * 65536 + 0x1234;
        const uint32_t next = (phase + inc) & 0xFFFFu;
        // Only the rise through 32768 counts. The wrap from near 65535 back to a small phase takes
        // no sample.
        const bool crossing = phase < 32768 && next >= 32768;
        phase = next;
        const int64_t y = d.process(x);
        if (crossing) {
            ++expectedSamples;
            EXPECT_EQ(y, x);  // the sampling frame passes the input with its fraction
            held = static_cast<int>(x >> 16);
            ++samples;
        } else {
            // Held frames lose the fraction, and before the first crossing the output is 0.
            EXPECT_EQ(y, int64_t{held} * 65536);
        }
    }
    EXPECT_EQ(samples, expectedSamples);
    EXPECT_GT(samples, 0);
}

TEST(Distortion, RingKeepsHalfTheDrySignalWhereTheSineIsZero) {
    Distortion d;
    d.set(12, DistType::Ring);
    // The first frame reads the sine at phase 0 (value 0).
    ASSERT_EQ(Tables::get()->s[0], 0);
    const int64_t x = int64_t{2000} * 65536 + 0x300;
    // The sine term vanishes, leaving 1000 x 65536 + 0x180.
    EXPECT_EQ(d.process(x), x >> 1);
    // The next frame uses the advanced phase.
    const int k = d.ringPhase >> 5;
    const int64_t x2 = int64_t{-3000} * 65536;
    EXPECT_EQ(d.process(x2), fx::sat40(fx::wmul(x2, Tables::get()->s[k]) + (x2 >> 1)));
}

TEST(Distortion, DriveInterpolatesTheWaveshaperAndClampsItsIndex) {
    Distortion d;
    d.set(50, DistType::Drive);
    const auto& w = W();
    for (int64_t x : {int64_t{0}, int64_t{1000} * 65536, -int64_t{1000} * 65536, int64_t{1} << 38, -(int64_t{1} << 38)}) {
        const int64_t p = fx::wmul(x, d.driveGain);
        // sat16 limits the value to -32768..32767, the shift makes that -128..127, and adding 128
        // gives 0..255. Reading entry i + 1 therefore needs 257 table entries.
        const int i = (fx::sat16(p >> 12) >> 8) + 128;
        ASSERT_GE(i, 0);
        ASSERT_LE(i, 255);
        // One table step spans 2^20 in p, and these are the top 16 of the 20 bits below it. For p
        // = 1.5 x 2^20, i is 129 and frac is 32768, halfway to the next entry.
        const int64_t frac = (static_cast<uint32_t>(p) >> 4) & 0xFFFF;
        const int64_t a = w[Tables::kWaveshaper + i], b = w[Tables::kWaveshaper + i + 1];
        EXPECT_EQ(d.process(x), fx::wmul(a * 65536 + (b - a) * frac, d.driveLevel)) << x;
    }
}
