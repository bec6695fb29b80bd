// The mixer: gain laws, targets, the glide and the bus sums.
#include "engine/chain/OutputStage.h"

#include "engine/core/FixedPoint.h"

#include <gtest/gtest.h>

using namespace tavo;

// Covers the mixer from its settings to the bus words. Level, master and pan each become a gain,
// and their product is the target for a channel's left and right side. tickSmoothers moves the
// current gains towards those targets, and mix uses the current gains, so a new setting is heard
// only as the ticks run. The mix tests write the current gains directly and thus need no glide.
TEST(OutputStage, GainLaws) {
    const struct { int level, gain; } levels[] = {{50, 32766}, {49, 31436}, {25, 8183}, {10, 1309}, {1, 13}, {0, 0}};
    for (const auto& c : levels) EXPECT_EQ(OutputStage::levelGain(c.level), c.gain) << "level " << c.level;

    const struct { int master, gain; } masters[] = {{127, 32766}, {126, 32250}, {100, 20314}, {64, 8320}, {1, 2}, {0, 0}};
    for (const auto& c : masters) EXPECT_EQ(OutputStage::masterGain(c.master), c.gain) << "master " << c.master;

    const struct { int pan, left, right; } pans[] = {
        {20, 32766, 32766}, {10, 32766, 8188}, {0, 32766, 0}, {40, 0, 32766}, {30, 8188, 32766},
    };
    for (const auto& c : pans) {
        // The near side stays at 32766 while the far side falls with the square of the distance:
        // pan 10 is halfway to the left end and leaves the right about a quarter, 8188.
        EXPECT_EQ(OutputStage::panLeftGain(c.pan), c.left) << "pan " << c.pan;
        EXPECT_EQ(OutputStage::panRightGain(c.pan), c.right) << "pan " << c.pan;
    }
}

TEST(OutputStage, FullLevelMasterAndCentrePanTarget32762) {
    OutputStage s;
    EXPECT_EQ(s.master, 32767);
    s.setMaster(127);
    EXPECT_EQ(s.master, 32766);
    s.setLevel(2, 50);
    s.setPan(2, 20);
    // Three gains of 32766 are multiplied in turn: the first product is 32764, the second 32762.
    EXPECT_EQ(s.targetLeft[2], 32762);
    EXPECT_EQ(s.targetRight[2], 32762);
    EXPECT_EQ(s.currentLeft[2], 0);  // only the smoother moves the current gains
}

TEST(OutputStage, GlideArrivesExactlyAndMuteGlidesToZeroAndBack) {
    OutputStage s;
    s.setMaster(127);
    s.setLevel(0, 50);
    s.setPan(0, 10);
    int ticks = 0;
    while (s.currentLeft[0] != s.targetLeft[0] || s.currentRight[0] != s.targetRight[0]) {
        const int beforeL = s.currentLeft[0], beforeR = s.currentRight[0];
        s.tickSmoothers();
        // A step is never 0 while target and current differ.
        if (beforeL != s.targetLeft[0]) {
            EXPECT_NE(s.currentLeft[0], beforeL);
        }
        if (beforeR != s.targetRight[0]) {
            EXPECT_NE(s.currentRight[0], beforeR);
        }
        // The gains rise from 0 here, so passing the target would be an overshoot.
        EXPECT_LE(s.currentLeft[0], s.targetLeft[0]);
        // The cap turns a glide that never arrives into a failure instead of an endless loop.
        ASSERT_LT(++ticks, 100000);
    }
    EXPECT_EQ(s.currentLeft[0], 32762);
    // The product is taken in two rounded steps with pan last; another order could end a step
    // away.
    EXPECT_EQ(s.currentRight[0], fx::mul(fx::mul(32766, 32766), 8188));

    s.setMuted(0, true);
    EXPECT_EQ(s.targetLeft[0], 0);
    EXPECT_EQ(s.targetRight[0], 0);
    s.tickSmoothers();
    // The step is the distance divided by 256, rounded up: 33017 / 256 gives 128, so the gain
    // drops to 32634. Rounding up keeps the step at 1 or more until the target is met.
    EXPECT_EQ(s.currentLeft[0], 32762 - (32762 + 255) / 256);
    for (int i = 0; i < 10000; ++i) s.tickSmoothers();
    EXPECT_EQ(s.currentLeft[0], 0);
    EXPECT_EQ(s.currentRight[0], 0);
    s.setMuted(0, false);
    for (int i = 0; i < 10000; ++i) s.tickSmoothers();
    // Level, master and pan were not set again, so muting must have kept them.
    EXPECT_EQ(s.currentLeft[0], 32762);
}

namespace {

// Puts gains on one channel without touching its targets. A call to tickSmoothers would start
// pulling them away, so use it only for tests that go straight to mix.
OutputStage settled(int channel, int gainLeft, int gainRight) {
    OutputStage s;
    s.currentLeft[static_cast<size_t>(channel)] = gainLeft;
    s.currentRight[static_cast<size_t>(channel)] = gainRight;
    return s;
}

}  // namespace

TEST(OutputStage, FullScaleWordLimitsItsBusButKeepsTheLowBits) {
    OutputStage s = settled(3, 32766, 0);
    std::array<int64_t, 6> channels{};
    channels[3] = int64_t{32767} * 65536;
    std::array<int, 6> routes{0, 0, 0, 4, 0, 0};
    OutputStage::BusFrame out{};
    s.mix(channels, routes, out);
    // 32767 x 32766 x 2, times the make-up gain of 8, is far above 32 bits. The upper word is
    // limited to 32767, while the low 16 bits of the product, 32, remain.
    EXPECT_EQ(out[4][0], 32767 * 65536 + 32);
    EXPECT_EQ(out[4][1], 0);
    for (int b : {0, 1, 2, 3, 5, 6}) {
        EXPECT_EQ(out[static_cast<size_t>(b)][0], 0) << "bus " << b;
        EXPECT_EQ(out[static_cast<size_t>(b)][1], 0) << "bus " << b;
    }
}

TEST(OutputStage, ChannelsOnOneBusAreSummedWithTheMakeUpGain) {
    OutputStage s;
    for (size_t c = 0; c < 6; ++c) {
        s.currentLeft[c] = 16384;   // one half
        s.currentRight[c] = 32767;
    }
    std::array<int64_t, 6> channels{};
    channels[0] = 1000 * 65536;
    channels[1] = -400 * 65536;
    // Without a whole part, this channel shows up in the sum only if mix keeps the fraction.
    channels[2] = 0x8000;  // half a step of fraction
    std::array<int, 6> routes{0, 0, 0, 0, 0, 0};
    OutputStage::BusFrame out{};
    s.mix(channels, routes, out);
    // Left: (1000 - 400) x 16384 x 2 + (0x8000 x 16384 >> 15) = 19660800 + 16384, times 8.
    const int64_t left = (int64_t{600} * 16384 * 2 + 16384) * 8;
    EXPECT_EQ(out[0][0], static_cast<int>(left));
    // The fraction adds 32767, and the total of 314825336 stays below 2^31, so the limit plays no
    // part.
    const int64_t right = (int64_t{600} * 32767 * 2 + ((0x8000 * 32767) >> 15)) * 8;
    EXPECT_EQ(out[0][1], static_cast<int>(right));
}
