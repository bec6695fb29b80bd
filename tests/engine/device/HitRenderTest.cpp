#include "engine/device/HitRender.h"

#include "engine/core/EngineConstants.h"

#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace tavo;

namespace {

constexpr double kRate = tavo::kEngineRate;

// Feeds the recorder frames of tone(j) and noise(j) until it ends; returns the last frame.
int64_t record(HitLevels& levels, int64_t minFrames, const std::function<int64_t(int64_t)>& tone,
               const std::function<double(int64_t)>& noise) {
    HitLevelRecorder recorder(levels, minFrames);
    for (int64_t j = 0;; ++j)
        if (recorder.frame(j, tone(j), noise(j))) return j;
}

int binOf(int64_t frame) {
    int b = 0;
    while (b < kHitBins - 1 && frame >= hitBinEnd(b)) ++b;
    return b;
}

}  // namespace

TEST(HitRender, BinEndsRunFromOneMillisecondToTwentySeconds) {
    EXPECT_EQ(hitBinEnd(0), 40);
    EXPECT_EQ(hitBinEnd(1), 41);
    EXPECT_EQ(hitBinEnd(398), 743092);
    EXPECT_EQ(hitBinEnd(399), 761719);
    for (int i = 1; i < kHitBins; ++i) EXPECT_LT(hitBinEnd(i - 1), hitBinEnd(i)) << i;
}

TEST(HitRender, MinimumLengthFollowsTheNoiseAttack) {
    struct Case { int mode, attack; int64_t frames; };
    const Case cases[] = {
        {1, 0, 1904}, {12, 50, 1904},                  // a repeating or clap mode: 0.05 s
        {0, 0, 1908}, {0, 1, 1988}, {0, 25, 8837}, {0, 50, 78076},
        {0, 99, 78076}, {-4, 50, 78076},               // clamped like the engine clamps
    };
    for (const Case& c : cases) {
        ChannelParams params;
        params[Param::noise_atk_mode] = c.mode;
        params[Param::noise_attack] = c.attack;
        EXPECT_EQ(hitMinFrames(params), c.frames) << c.mode << " " << c.attack;
    }
}

TEST(HitRender, NewLevelsAreEmpty) {
    const HitLevels levels;
    EXPECT_TRUE(levels.tone.empty());
    EXPECT_TRUE(levels.noiseSet.empty());
    EXPECT_EQ(levels.length, 0.0);
    EXPECT_EQ(levels.toneEnd, 0.0);
    EXPECT_EQ(levels.noiseEnd, 0.0);
}

TEST(HitRecorder, SilenceEndsAfterTheQuietTailOrTheMinimumLength) {
    for (int64_t minFrames : {int64_t{1904}, int64_t{5712}, int64_t{9000}}) {
        HitLevels levels;
        levels.toneEnd = 7.0;  // left alone: nothing ever sounds
        const int64_t last = record(levels, minFrames, [](int64_t) { return 0; }, [](int64_t) { return 0.0; });
        EXPECT_EQ(last, std::max<int64_t>(minFrames, 5712));
        EXPECT_DOUBLE_EQ(levels.length, static_cast<double>(last) / kRate);
        EXPECT_EQ(levels.toneEnd, 7.0);
        ASSERT_EQ(levels.tone.size(), 400u);
        for (int b = 0; b < kHitBins; ++b) {
            EXPECT_FALSE(levels.toneSet[static_cast<size_t>(b)]);
            EXPECT_EQ(levels.noiseSet[static_cast<size_t>(b)], b <= binOf(last)) << b;
        }
    }
}

TEST(HitRecorder, AnImpulseLandsInTheBinOfItsFrame) {
    HitLevels levels;
    const int64_t last = record(levels, 1904, [](int64_t j) { return j == 500 ? -1000 : 0; },
                                [](int64_t) { return 0.0; });
    EXPECT_EQ(last, 501 + 5712);
    EXPECT_DOUBLE_EQ(levels.toneEnd, 501 / kRate);
    EXPECT_EQ(levels.noiseEnd, 0.0);
    ASSERT_EQ(binOf(500), 103);
    for (int b = 0; b < kHitBins; ++b) {
        const size_t i = static_cast<size_t>(b);
        EXPECT_EQ(levels.toneSet[i], b == 103) << b;
        EXPECT_EQ(levels.tone[i], b == 103 ? 1000.0 : 0.0) << b;
    }
}

TEST(HitRecorder, WindowsCloseAtRisingZeroCrossingsAndAfter1142Frames) {
    // A square wave of period 200 frames, growing by one step per period: each
    // window from one rising crossing to the next holds one period, and its peak
    // is the first frame of the negative half (the larger magnitude).
    HitLevels levels;
    auto tone = [](int64_t j) -> int64_t {
        if (j >= 4000) return 0;
        const int64_t period = j / 200;
        return (j % 200) < 100 ? 100 + period : -(101 + period);
    };
    record(levels, 1904, tone, [](int64_t) { return 0.0; });
    for (int64_t p = 0; p < 20; ++p) {
        const size_t bin = static_cast<size_t>(binOf(p * 200 + 100));
        EXPECT_TRUE(levels.toneSet[bin]) << p;
        EXPECT_GE(levels.tone[bin], static_cast<double>(101 + p)) << p;
    }
    EXPECT_EQ(levels.tone[static_cast<size_t>(binOf(19 * 200 + 100))], 120.0);

    // A constant positive tone never crosses zero: windows end every 1142 frames,
    // each with its peak at its first frame (later equal values do not move it).
    HitLevels flat;
    record(flat, 1904, [](int64_t j) { return j < 5000 ? 7 : 0; }, [](int64_t) { return 0.0; });
    for (int64_t start = 0; start < 5000; start += 1142) {
        const size_t bin = static_cast<size_t>(binOf(start));
        EXPECT_TRUE(flat.toneSet[bin]) << start;
        EXPECT_EQ(flat.tone[bin], 7.0) << start;
    }
    int setBins = 0;
    for (bool set : flat.toneSet) setBins += set ? 1 : 0;
    EXPECT_EQ(setBins, 5);
}

TEST(HitRecorder, NoiseTakesTheLargestLevelOfEachBin) {
    HitLevels levels;
    auto noise = [](int64_t j) { return j < 6000 ? 0.5 * std::exp(-static_cast<double>(j) / 400.0) : 0.0; };
    const int64_t last = record(levels, 1904, [](int64_t) { return 0; }, noise);
    EXPECT_DOUBLE_EQ(levels.noise[0], 0.5);
    EXPECT_DOUBLE_EQ(levels.noise[static_cast<size_t>(binOf(1000))], noise(hitBinEnd(binOf(1000) - 1)));
    EXPECT_DOUBLE_EQ(levels.noiseEnd, 6000 / kRate);
    // Quiet once the level falls 70 dB under its peak (0.5 x 0.00031623).
    const int64_t lastLoud = static_cast<int64_t>(std::floor(-400.0 * std::log(0.00031623)));
    EXPECT_EQ(last, lastLoud + 1 + 5712);
}

TEST(HitRecorder, ASoundThatNeverFadesRendersTwentySeconds) {
    HitLevels levels;
    const int64_t last = record(levels, 1904, [](int64_t j) { return (j % 300) < 150 ? 5000 : -5000; },
                                [](int64_t) { return 0.25; });
    EXPECT_EQ(last, 761718);
    EXPECT_DOUBLE_EQ(levels.length, 761719 / kRate);
    EXPECT_DOUBLE_EQ(levels.toneEnd, 761719 / kRate);
    EXPECT_DOUBLE_EQ(levels.noiseEnd, 761719 / kRate);
    EXPECT_TRUE(levels.toneSet[399]);
    EXPECT_EQ(levels.noise[399], 0.25);
}

TEST(RenderHitLevels, AnAbortAtOnceStopsBeforeTheFirstFrame) {
    HitLevels levels;
    int polls = 0;
    EXPECT_FALSE(renderHitLevels(ChannelParams(), 127, levels, [&polls] { ++polls; return true; }));
    EXPECT_EQ(polls, 1);
    ASSERT_EQ(levels.noiseSet.size(), 400u);
    for (bool set : levels.noiseSet) EXPECT_FALSE(set);  // no frame was rendered
    EXPECT_EQ(levels.length, 0.0);
}

TEST(RenderHitLevels, AbortIsPolledEvery4096Frames) {
    // Even a silent render lasts 5712 frames, past the second poll.
    HitLevels levels;
    int polls = 0;
    EXPECT_FALSE(renderHitLevels(ChannelParams(), 127, levels, [&polls] { return ++polls == 2; }));
    EXPECT_EQ(polls, 2);
    // Frames 0..4095 were rendered: the noise bins up to frame 4095 are filled, none beyond.
    for (int b = 0; b < kHitBins; ++b) {
        const bool rendered = b == 0 || hitBinEnd(b - 1) <= 4095;
        EXPECT_EQ(levels.noiseSet[static_cast<size_t>(b)], rendered) << b;
    }
}

TEST(RenderHitLevels, ASilentChannelEndsAfterTheQuietTail) {
    struct Case { int mode, attack, velocity; int64_t lastFrame; };
    const Case cases[] = {
        {0, 0, 0, 5712},       // velocity 0 plays nothing
        {3, 0, 0, 5712},       // minimum length 1904 frames
        {0, 50, -7, 78076},    // the minimum length outlasts the quiet tail
    };
    for (const Case& c : cases) {
        ChannelParams params;
        params[Param::noise_atk_mode] = c.mode;
        params[Param::noise_attack] = c.attack;
        HitLevels levels;
        EXPECT_TRUE(renderHitLevels(params, c.velocity, levels, {}));
        EXPECT_DOUBLE_EQ(levels.length, static_cast<double>(c.lastFrame) / kRate) << c.attack;
        EXPECT_EQ(levels.toneEnd, 0.0);
        EXPECT_EQ(levels.noiseEnd, 0.0);
        for (bool set : levels.toneSet) EXPECT_FALSE(set);
    }
}

TEST(RenderHitLevels, VelocityAbove127PlaysAs127) {
    ChannelParams params;
    params[Param::tone_wave] = 3;
    params[Param::noise_decay] = 12;
    HitLevels loud, over;
    ASSERT_TRUE(renderHitLevels(params, 127, loud, {}));
    ASSERT_TRUE(renderHitLevels(params, 200, over, {}));
    EXPECT_EQ(over.tone, loud.tone);
    EXPECT_EQ(over.noise, loud.noise);
    EXPECT_EQ(over.toneSet, loud.toneSet);
    EXPECT_EQ(over.length, loud.length);
    EXPECT_EQ(over.toneEnd, loud.toneEnd);
    EXPECT_EQ(over.noiseEnd, loud.noiseEnd);
}

TEST(RenderHitLevels, ALongEchoedHitRendersTheFullTwentySeconds) {
    // A long bank tone and noise decay, re-struck by a decaying echo series for
    // about 12 s, stay within 70 dB of their peaks until the last bin.
    ChannelParams params;
    params[Param::tone_wave] = waveIndexFromCode(1);
    params[Param::tone_decay] = 50;
    params[Param::noise_attack] = 50;
    params[Param::noise_decay] = 50;
    params[Param::echo_feedback] = 20;
    params[Param::echo_amount] = 20;
    HitLevels levels;
    int polls = 0;
    ASSERT_TRUE(renderHitLevels(params, 127, levels, [&polls] { ++polls; return false; }));
    EXPECT_DOUBLE_EQ(levels.length, 761719 / kRate);
    EXPECT_EQ(polls, 761719 / 4096 + 1);  // frames 0, 4096, ..., 757760
    EXPECT_DOUBLE_EQ(levels.toneEnd, 761719 / kRate);
    EXPECT_TRUE(levels.toneSet[399]);
    EXPECT_TRUE(levels.noiseSet[399]);
    EXPECT_GT(levels.tone[0], 0.0);
    EXPECT_GT(levels.noise[399], 0.0);
    // The tone's loudest window is near the start; bin 0 holds at most the first millisecond.
    double peak = 0.0;
    for (double v : levels.tone) peak = std::max(peak, v);
    EXPECT_GT(peak, levels.tone[399]);
}

TEST(RenderHitLevels, AllocatesOnlyAtItsStartWhateverTheLength) {
    // A render allocates its engine once; the frames allocate nothing, so a
    // 5712-frame render and a 20-second one allocate the same.
    ChannelParams silent;
    silent[Param::noise_atk_mode] = 1;
    ChannelParams endless;
    endless[Param::tone_wave] = waveIndexFromCode(1);
    endless[Param::tone_decay] = 50;
    endless[Param::noise_attack] = 50;
    endless[Param::noise_decay] = 50;
    endless[Param::echo_feedback] = 20;
    endless[Param::echo_amount] = 20;
    struct Count { size_t allocations, frees; double length; };
    auto measure = [](const ChannelParams& params, int velocity) {
        HitLevels levels;
        levels.tone.reserve(kHitBins);  // a reused result: the bins need no new storage
        levels.noise.reserve(kHitBins);
        levels.toneSet.reserve(kHitBins);
        levels.noiseSet.reserve(kHitBins);
        int polls = 0;
        const std::function<bool()> abort = [&polls] { ++polls; return false; };
        tavo::test::ScopedAllocationCounter counter;
        EXPECT_TRUE(renderHitLevels(params, velocity, levels, abort));
        return Count{counter.allocations(), counter.frees(), levels.length};
    };
    const Count shortRender = measure(silent, 0);  // velocity 0 plays nothing
    const Count fullRender = measure(endless, 127);
    EXPECT_DOUBLE_EQ(shortRender.length, 5712 / kRate);
    EXPECT_DOUBLE_EQ(fullRender.length, 761719 / kRate);
    EXPECT_EQ(fullRender.allocations, shortRender.allocations);
    EXPECT_EQ(fullRender.frees, shortRender.frees);
    EXPECT_GT(shortRender.allocations, 0u);  // the engine itself
    EXPECT_EQ(shortRender.allocations, shortRender.frees);  // and gone when it returns
}

TEST(RenderHitLevels, TheFirstHitOnTheFreshEngineDecaysAtItsPitch) {
    // The render's engine is new, so its first hit must start with the tone
    // channel's increments in place: a short T-bridge hit then dies away within
    // half a second (without them it held its level for several seconds).
    ChannelParams params;
    params[Param::tone_wave] = waveIndexFromCode(35);
    params[Param::tone_decay] = 10;
    HitLevels levels;
    ASSERT_TRUE(renderHitLevels(params, 127, levels, {}));
    EXPECT_GT(levels.toneEnd, 0.1);
    EXPECT_LT(levels.toneEnd, 0.5);
}

TEST(HitRecorder, WindowsEndExactlyAtACrossingOntoZeroAndAt1142Frames) {
    // Bin ends fall at frames 108 and 1250 = 108 + 1142, so the exact frame each
    // window ends at shows in which bins the peaks land.
    ASSERT_EQ(hitBinEnd(binOf(107)), 108);
    ASSERT_EQ(hitBinEnd(binOf(1249)), 1250);
    auto tone = [](int64_t j) -> int64_t {
        if (j == 107) return -1;  // then 0 at frame 108: a rising crossing starts a window there
        if (j == 1249) return 5;  // the last frame of that window
        if (j == 1250) return 3;  // the first frame of the next one
        return 0;
    };
    HitLevels levels;
    const int64_t last = record(levels, 1904, tone, [](int64_t) { return 0.0; });
    EXPECT_EQ(last, 1251 + 5712);
    for (int b = 0; b < kHitBins; ++b) {
        const size_t i = static_cast<size_t>(b);
        const double expected = b == binOf(107) ? 1.0 : b == binOf(1249) ? 5.0 : b == binOf(1250) ? 3.0 : 0.0;
        EXPECT_EQ(levels.tone[i], expected) << b;
        EXPECT_EQ(levels.toneSet[i], expected > 0.0) << b;
    }
}
