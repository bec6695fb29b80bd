// Renders a hit on every wave of the analog, cymbal and FM families and checks
// that it sounds, decays, stays in range, repeats exactly and allocates nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ToneChannel.h"
#include "tests/engine/ToneDriver.h"
#include "tests/support/AllocationCounter.h"

namespace tavo {
namespace {

using test::ToneDriver;

constexpr int kWaves[] = {23, 26, 24, 25, 36, 37, 21, 22, 28, 32, 33, 29, 30, 31, 34};

ToneSettings settingsFor(int wave, int decayType) {
    ToneSettings s;
    s.wave = wave;
    s.decayType = decayType;
    s.decay = 12;
    s.timbre = 30;
    s.timbEnv = 30;
    s.timbDec = 20;
    return s;
}

std::vector<int64_t> renderHit(int wave, int decayType, int velocity, size_t frames) {
    ToneDriver d(0, settingsFor(wave, decayType));
    d.hit(velocity);
    return d.render(frames);
}

double rms(const std::vector<int64_t>& v, size_t begin, size_t end) {
    double sum = 0;
    for (size_t i = begin; i < end; ++i) {
        const double x = static_cast<double>(v[i] >> 16);
        sum += x * x;
    }
    return std::sqrt(sum / static_cast<double>(end - begin));
}

TEST(ToneModelRender, EveryWaveSoundsDecaysAndStaysInRange) {
    constexpr size_t kFrames = 38086;  // one second
    for (int wave : kWaves) {
        for (int decayType : {0, 1}) {
            const std::string what = "wave " + std::to_string(wave) + " decay type " + std::to_string(decayType);
            const std::vector<int64_t> out = renderHit(wave, decayType, 32767, kFrames);
            int64_t lowest = 0;
            int64_t highest = 0;
            for (int64_t x : out) {
                lowest = std::min(lowest, x);
                highest = std::max(highest, x);
            }
            const double early = rms(out, 0, 2000);
            const double late = rms(out, kFrames - 2000, kFrames);
            EXPECT_GT(test::peak(out, 0, 4000), 500) << what;
            EXPECT_LT(late, early / 4) << what;
            // The tone value enters the distortion shifted right by 2: it must fit 16 bits there.
            EXPECT_GE(lowest >> 18, -32768) << what;
            EXPECT_LE(highest >> 18, 32767) << what;
        }
    }
}

TEST(ToneModelRender, TwoRendersOfAHitAreIdentical) {
    for (int wave : kWaves) {
        for (int decayType : {0, 1}) {
            const std::vector<int64_t> a = renderHit(wave, decayType, 20000, 6000);
            const std::vector<int64_t> b = renderHit(wave, decayType, 20000, 6000);
            EXPECT_EQ(a, b) << "wave " << wave << " decay type " << decayType;
        }
    }
}

TEST(ToneModelRender, RepeatedAndSofterHitsStayInRange) {
    // A second, softer hit on a sounding envelope and a full one on top of it.
    for (int wave : kWaves) {
        ToneDriver d(0, settingsFor(wave, 0));
        d.hit(32767);
        std::vector<int64_t> out = d.render(3000);
        d.hit(6000);
        const std::vector<int64_t> soft = d.render(3000);
        d.hit(32767);
        const std::vector<int64_t> hard = d.render(3000);
        out.insert(out.end(), soft.begin(), soft.end());
        out.insert(out.end(), hard.begin(), hard.end());
        for (int64_t x : out) {
            ASSERT_GE(x >> 18, -32768) << "wave " << wave;
            ASSERT_LE(x >> 18, 32767) << "wave " << wave;
        }
        EXPECT_GT(test::peak(hard, 0, 1000), 500) << "wave " << wave;
    }
}

TEST(ToneModelRender, RenderingAllocatesNothing) {
    std::vector<int64_t> out(4096);
    for (int wave : kWaves) {
        ToneDriver d(0, settingsFor(wave, 0));
        test::ScopedAllocationCounter counter;
        d.hit(32767);
        d.render(out.data(), out.size());
        d.hit(12000);
        d.render(out.data(), out.size());
        EXPECT_EQ(counter.allocations(), 0u) << "wave " << wave;
    }
}

TEST(ToneModelRender, ChokedModelFadesWithinMilliseconds) {
    for (int wave : kWaves) {
        ToneDriver d(0, settingsFor(wave, 0));
        d.settings.decay = 50;
        d.hit(32767);
        const std::vector<int64_t> before = d.render(2000);
        d.tone.choke();
        const std::vector<int64_t> out = d.render(2000);
        // 40 ms after the choke the sound has all but gone (a long decay would still be loud).
        EXPECT_LT(test::peak(out, 1520, 2000) * 50, test::peak(before, 1000, 2000)) << "wave " << wave;
    }
}

}  // namespace
}  // namespace tavo
