#include <gtest/gtest.h>

#include <cstdint>

#include "engine/core/FixedPoint.h"
#include "engine/core/Tables.h"
#include "engine/tone/ToneMath.h"
#include "engine/tone/ToneRandom.h"
#include "engine/tone/ToneTables.h"

namespace tavo {
namespace {

TEST(ToneMath, NsbCountsTheBitsThatRepeatTheSign) {
    struct Case {
        int x;
        int expected;
    };
    const Case cases[] = {
        {0, 15},      {-1, 15},     {0xFFFF, 15}, {0x4000, 0}, {0x7FFF, 0}, {0x2000, 1},
        {1, 14},      {0x8000, 0},  {0xC000, 1},  {0xBFFF, 0}, {0x12345, 1}, // only the low 16 bits count
    };
    for (const Case& c : cases) EXPECT_EQ(tm::nsb(c.x), c.expected) << "x = " << c.x;
}

TEST(ToneMath, PunchAmountByPunchSetting) {
    const int expected[] = {0, 6759, 16384, 32767, 0, 0};
    for (int p = 0; p < 6; ++p) EXPECT_EQ(tm::punchAmount(p), expected[p]) << p;
    EXPECT_EQ(tm::punchAmount(-1), 0);
    EXPECT_EQ(tm::punchAmount(6), 0);
}

TEST(ToneMath, DecLoWeightsFollowVelocity) {
    struct Case {
        int decLo;
        int v;
        int hiWeight;
        int loWeight;
    };
    const Case cases[] = {
        {0, 32767, 32767, 0},  // no dec_lo: the normal decay alone
        {0, 0, 32767, 0},
        {1, 0, 0, 32767},      // words up to 8192 take the dec_lo decay alone
        {1, 8192, 0, 32767},
        {51, 32767, 32764, 3},  // full velocity is a hair short of 32767
    };
    for (const Case& c : cases) {
        const tm::DecLoWeights w = tm::decLoWeights(c.decLo, c.v);
        EXPECT_EQ(w.hiWeight, c.hiWeight) << c.decLo << " " << c.v;
        EXPECT_EQ(w.loWeight, c.loWeight) << c.decLo << " " << c.v;
    }
    // Between the ends the weights split the whole.
    const tm::DecLoWeights mid = tm::decLoWeights(10, 20000);
    EXPECT_GT(mid.hiWeight, 0);
    EXPECT_GT(mid.loWeight, 0);
    EXPECT_EQ(mid.hiWeight + mid.loWeight, 32767);
}

TEST(ToneMath, LoTimeAndRateBeforeAndAfterAnIndex) {
    const int32_t* W = Tables::get()->W;
    EXPECT_EQ(tm::loTime(-1), 0);
    EXPECT_EQ(tm::loRate(-1), 0x7FFFFFFF);
    EXPECT_EQ(tm::loTime(0), W[1941]);
    EXPECT_EQ(tm::loRate(50), W[1940]);
    EXPECT_EQ(tm::loTime(50), W[1991]);
}

TEST(ToneMath, DoublingsAndDecays) {
    struct Case {
        int32_t x;
        int32_t upper;
        int32_t whole;
        int32_t small;
    };
    const Case cases[] = {
        {0x12345678, 0x2468'5678, 0x2468ACF0, static_cast<int32_t>(0xFFFFACF0)},
        {0x3FFF0001, 0x7FFE0001, 0x7FFE0002, 2},
        {0x40000000, static_cast<int32_t>(0x80000000), 0x7FFF0000, 0},  // whole doubling saturates
        {0x00004000, 0x00004000, 0x00008000, -32768},  // a 16-bit amplitude wraps
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tm::upperDouble(c.x), c.upper) << std::hex << c.x;
        EXPECT_EQ(tm::wholeDouble(c.x), c.whole) << std::hex << c.x;
        EXPECT_EQ(tm::smallDouble(c.x), c.small) << std::hex << c.x;
    }
    EXPECT_EQ(tm::decayLin(0x00010000, 0x00800000), 0x0000);          // stops at 0, keeps the low half
    EXPECT_EQ(tm::decayLin(0x00810005, 0x00800000), 0x00010005);
    EXPECT_EQ(tm::decayExp(0x40000000, 0x10000 + 0x100), 0x40000000 - 0x4000 * 0x100);
    EXPECT_EQ(tm::shiftByExponent(-1024, 4), -64);
    EXPECT_EQ(tm::shiftByExponent(1024, 20), 1024 >> 16);
    EXPECT_EQ(tm::shiftByExponent(int64_t{1} << 38, -3), (int64_t{1} << 39) - 1);  // saturated
}

TEST(ToneMath, ReduceBitsRoundsHalfToEven) {
    struct Case {
        int64_t p;
        int n;
        int64_t expected;
    };
    const Case cases[] = {
        {3 << 16, 17, 2},  // 1.5 -> 2
        {1 << 16, 17, 0},  // 0.5 -> 0
        {5 << 16, 17, 2},  // 2.5 -> 2
        {(5 << 16) + 1, 17, 3},
        {-(1 << 16), 17, 0},  // -0.5 -> 0
        {-(3 << 16), 17, -2},
        {0x18000, 16, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(tm::reduceBits(c.p, c.n), c.expected) << c.p << " " << c.n;
    // The strike cap of a full level and no punch is a quarter of the level.
    EXPECT_EQ(tm::strikeCap(32767, 0), 8192);
    EXPECT_EQ(tm::strikeCap(0, 0), 0);
}

TEST(ToneMath, MergeCappedBelowThePresentValueUsesTheLastArcsineEntry) {
    const int last = ToneTables::get()->V[ToneTables::kArcsine + 1023];
    // Rising half, positive and negative present values: both take entry 1023.
    for (uint16_t start : {uint16_t{0x2000}, uint16_t{0xE000}}) {
        uint16_t phase = start;
        const int r = tm::merge(100, 20000, phase, 50, false);
        EXPECT_EQ(r, 50) << start;
        EXPECT_EQ(phase, static_cast<uint16_t>(last)) << start;
    }
    // In the falling half the arcsine is mirrored.
    uint16_t phase = 0x6000;
    tm::merge(100, 20000, phase, 50, false);
    EXPECT_EQ(phase, static_cast<uint16_t>(32767 - last));
}

TEST(ToneMath, MergeNeverReturnsZeroAndKeepsASilentSineAtItsPhaseStart) {
    uint16_t phase = 0;
    EXPECT_EQ(tm::merge(0, 0, phase, 32767, false), 1);
    EXPECT_EQ(phase, 0);  // y = 0 gives the arcsine of 0
    // A new sine on silence takes its own amplitude.
    phase = 0;
    EXPECT_EQ(tm::merge(8000, 0, phase, 32767, true), 8000);
}

TEST(ToneMath, StrikeSplitsTheLevelBetweenItsTwoParts) {
    tm::Env32 env1 = 0x0000'1234;
    tm::Env32 env2 = 0x0000'4321;
    int shift = 3;
    uint16_t phase = 0;
    const int v = 32767;
    // No strike amount: all of the level lands in env2 (about 4R), env1 gets nothing.
    tm::strike(v, 0, int64_t{32767} * (v >> 1) * 2, env1, env2, shift, phase, 8192);
    EXPECT_EQ(shift, 0);
    EXPECT_EQ(env1 & 0xFFFF, 0x1234);  // the lower halves stay
    EXPECT_EQ(env2 & 0xFFFF, 0x4321);
    EXPECT_EQ(fx::hi(env1), 0);
    EXPECT_EQ(fx::hi(env2), 4 * 4096);  // R = t = about v / 8

    // With a strike amount, 2 hi(env1) + hi(env2) still stands for about 4R.
    env1 = env2 = 0;
    shift = 0;
    phase = 0;
    tm::strike(v, 16384, int64_t{16384} * (v >> 1) * 2, env1, env2, shift, phase, 32767);
    EXPECT_GT(fx::hi(env1), 0);
    EXPECT_GT(fx::hi(env2), 0);
}

TEST(ToneRandom, StreamsFollowTheirSeeds) {
    XorShiftRandom r;
    const int first[6][3] = {{-30753, 19743, 14678}, {-11171, -29131, 20771}, {8561, 10870, 20552},
                             {23426, -28491, 26938}, {-5432, -20258, 29109},  {-11640, -28012, 21796}};
    for (int step = 0; step < 3; ++step) {
        for (int ch = 0; ch < 6; ++ch) EXPECT_EQ(r.next(ch), first[ch][step]) << ch << " " << step;
    }
}

TEST(ToneRandom, AChannelOutsideTheSixDrawsFromChannelZero) {
    XorShiftRandom r;
    EXPECT_EQ(r.next(7), -30753);
    EXPECT_EQ(r.next(-1), 19743);
    EXPECT_EQ(r.next(0), 14678);
    EXPECT_EQ(r.next(1), -11171);  // the others are untouched
}

}  // namespace
}  // namespace tavo
