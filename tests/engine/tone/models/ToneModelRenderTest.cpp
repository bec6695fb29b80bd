// Renders a hit on every wave of the analog, cymbal and FM families and checks
// that it sounds, decays, stays in range, repeats exactly and allocates nothing.
// The golden checksums of the renders are regenerated after a deliberate change
// with TAVO_PRINT_GOLDENS=1 build/release/tests/tavo_engine_tests
// --gtest_filter='ToneModelRender.*', which prints every case line ready to paste
// (GoldenChecksum.h); a failing render leaves its words in golden/ in the build tree.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/FixedPoint.h"
#include "engine/tone/ToneChannel.h"
#include "tests/engine/GoldenChecksum.h"
#include "tests/engine/tone/ToneDriver.h"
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

// Golden renders: a checksum of the first 8192 frames of two hits (the second softer,
// during the first's decay) per wave and decay type, through the whole tone channel.
// A deliberate change of the tone arithmetic updates them from the printed lines.
TEST(ToneModelRender, GoldenChecksums) {
    struct Case { int wave; int decayType; uint64_t sum; };
    const Case cases[] = {
        {23, 0, 0x1c235c6eb00ab30bull},
        {26, 0, 0xd093ebddf4f13b0ull},
        {24, 0, 0x75c766301b31b1e9ull},
        {25, 0, 0xc1ad6753df3ad66aull},
        {36, 0, 0x3fc1a93ff59b96caull},
        {37, 0, 0x28dce4d276865c59ull},
        {21, 0, 0x1a23ee4189dc745eull},
        {22, 0, 0xa8e18645f0840d48ull},
        {28, 0, 0x913e88a1b3962f56ull},
        {32, 0, 0x294ea1de8c1f2245ull},
        {33, 0, 0x8bd7f17a74af6c80ull},
        {29, 0, 0x258451827fe2e4f5ull},
        {30, 0, 0x3d63517b7e5267a1ull},
        {31, 0, 0x2e4c0f440cf7c797ull},
        {34, 0, 0xcbbe42b62d7bb373ull},
        {23, 1, 0xe21c448be05dab5cull},
        {37, 1, 0x9e70af5355f7a545ull},
        {21, 1, 0x88a3f0e004c5ee29ull},
        {28, 1, 0x79d197309abf30b6ull},
        {30, 1, 0xcd12cb838bed85b9ull},
    };
    for (const Case& c : cases) {
        ToneSettings s = settingsFor(c.wave, c.decayType);
        s.punch = 2;
        s.decLo = 20;
        s.bend = 70;
        s.spectra = 37;
        ToneDriver d(0, s);
        d.hit(30000);
        std::vector<int64_t> out = d.render(4096);
        d.hit(9000);
        const std::vector<int64_t> more = d.render(4096);
        out.insert(out.end(), more.begin(), more.end());
        std::vector<int32_t> words(out.size());
        for (size_t i = 0; i < out.size(); ++i) words[i] = fx::word(out[i]);
        const uint64_t sum = test::tableChecksum(words.data(), static_cast<int>(words.size()));
        if (!test::expectGolden(sum, c.sum,
                                "{" + std::to_string(c.wave) + ", " + std::to_string(c.decayType) + ", " +
                                    test::hex64(sum) + "},"))
            test::writeFailedRender("tone-wave" + std::to_string(c.wave) + "-decay" + std::to_string(c.decayType),
                                    words, 1, false);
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
