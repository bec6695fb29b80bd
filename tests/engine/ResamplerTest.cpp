/*
 * Checks the tavo::Resampler by its setup numbers, its frame arithmetic and the samples it gives
 * out. The streaming tests share one loop: push engine frames until pushed() reaches
 * framesNeededFor(pulled()), then pull one host sample. That order matters because the filter
 * window of a sample reaches halfLength() frames past its centre. Setup fixes the ratio up/down,
 * which equals the host rate over the engine rate, along with the filter and the latency. The
 * strictest test compares pulls exactly with referenceSample, which works from a full input
 * history instead of a ring.
 */
#include "engine/Resampler.h"

#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

using tavo::Resampler;

namespace {

// Engine frames per second; the expected ratios follow from it, as 48000 / 38085.9375 = 2048 /
// 1625.
constexpr double kEngineRate = 38085.9375;

// Plain per-channel reference of one pull: the formula written out directly.
float referenceSample(const Resampler& r, const std::vector<std::vector<float>>& history, int channel, long long n) {
    // Position of sample n relative to engine frame 0, counted in units of 1/up frame so that it
    // stays an exact integer.
    const long long d = (n - r.latency) * r.down();
    long long k = d / r.up();
    // Integer division truncates toward zero, so a negative inexact quotient is lowered by one to
    // make it a floor. This keeps rem within 0 to up - 1 and phase within 0 to 1023.
    if (d % r.up() != 0 && d < 0) --k;
    const long long rem = d - k * r.up();
    const int phase = static_cast<int>(rem * 1024 / r.up());
    // What is left after choosing the phase, from 0 up to 1, blends from this coefficient row
    // toward the next one.
    const float frac = static_cast<float>(static_cast<double>(rem * 1024 % r.up()) / static_cast<double>(r.up()));
    float sum = 0.0f;
    for (int j = 0; j < r.taps(); ++j) {
        // The order of multiplying, adding and accumulating is part of the reference, since float
        // rounding depends on it and the caller compares with ASSERT_EQ.
        const float product = r.stepRow(phase)[j] * frac;
        const float w = product + r.coefficientRow(phase)[j];
        // The window runs from frame k + 1 - halfLength to k + halfLength; frames before the first
        // push count as silence.
        const long long frame = k + 1 - r.halfLength() + j;
        const float x = frame < 0 ? 0.0f : history[static_cast<size_t>(channel)][static_cast<size_t>(frame)];
        sum += w * x;
    }
    return sum;
}

}  // namespace

TEST(Resampler, SetupDerivesRatioFilterAndRing) {
    struct Case { double rate; int channels; int hostRate; long long up, down; int m, taps, latency, ring, outChannels; };
    // For 32000 Hz the half length is 32 x 4875 / 4096 = 38.09, rounded up to 39, and the latency
    // is 39 x 4096 / 4875 = 32.77, rounded up to 33. The last two rows cover channel counts
    // limited to 1 through 16 and a fractional rate rounded to the nearest integer.
    const Case cases[] = {
        {44100, 14, 44100, 9408, 8125, 32, 64, 38, 128, 14},
        {48000, 14, 48000, 2048, 1625, 32, 64, 41, 128, 14},
        {32000, 2, 32000, 4096, 4875, 39, 78, 33, 256, 2},
        {96000, 14, 96000, 4096, 1625, 32, 64, 81, 128, 14},
        {44100, 99, 44100, 9408, 8125, 32, 64, 38, 128, 16},
        {44099.6, -3, 44100, 9408, 8125, 32, 64, 38, 128, 1},
    };
    for (const Case& c : cases) {
        Resampler r;
        r.setup(c.rate, c.channels);
        SCOPED_TRACE(c.rate);
        EXPECT_EQ(r.hostRate(), c.hostRate);
        EXPECT_EQ(r.up(), c.up);
        EXPECT_EQ(r.down(), c.down);
        EXPECT_EQ(r.halfLength(), c.m);
        EXPECT_EQ(r.taps(), c.taps);
        EXPECT_EQ(r.latency, c.latency);
        EXPECT_EQ(r.ringLength(), c.ring);
        EXPECT_EQ(r.channels(), c.outChannels);
        EXPECT_EQ(r.pushed(), 0);
        EXPECT_EQ(r.pulled(), 0);
    }
}

TEST(Resampler, OutOfRangeRatesAreClamped) {
    Resampler r;
    r.setup(0.4, 0);
    EXPECT_EQ(r.hostRate(), 1);
    EXPECT_EQ(r.channels(), 1);
    EXPECT_EQ(r.halfLength(), 256);  // the unbounded formula would ask for 1,218,750
    // Non-finite rates, infinity included, fall to 1, whereas the huge but finite 1e12 below stops
    // at the upper limit.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity(), -48000.0, 1.4}) {
        r.setup(bad, 2);
        EXPECT_EQ(r.hostRate(), 1) << bad;
    }
    r.setup(1.6, 2);
    EXPECT_EQ(r.hostRate(), 2);
    r.setup(1e12, 2);
    EXPECT_EQ(r.hostRate(), 10'000'000);
    EXPECT_EQ(r.halfLength(), 32);
}

TEST(Resampler, FrameMappingsUseFloorAndCeiling) {
    for (double rate : {44100.0, 48000.0, 32000.0, 22050.0, 96000.0}) {
        Resampler r;
        r.setup(rate, 2);
        SCOPED_TRACE(rate);
        EXPECT_EQ(r.frameForHostSample(0), 0);
        // Negative n is included because framesNeededFor must stay an exact floor there, even
        // where its result is below zero.
        for (long long n = -200; n < 3000; ++n) {
            const long long needed = r.framesNeededFor(n);
            const long long k = needed - 1 - r.halfLength();  // floor((n - latency) x down / up)
            const long long d = (n - r.latency) * r.down();
            EXPECT_LE(k * r.up(), d) << n;
            EXPECT_GT((k + 1) * r.up(), d) << n;
            if (n < 0) continue;
            const long long f = r.frameForHostSample(n);
            // Together these two bounds say that f is the smallest frame with f x up >= n x down,
            // which is the ceiling.
            EXPECT_GE(f * r.up(), n * r.down()) << n;
            EXPECT_LT((f - 1) * r.up(), n * r.down()) << n;
        }
    }
    Resampler r;
    r.setup(44100, 14);
    EXPECT_EQ(r.framesNeededFor(0), 0);
    r.setup(48000, 14);
    EXPECT_EQ(r.framesNeededFor(0), 0);
    r.setup(32000, 2);
    // floor(-33 x 4875 / 4096) = floor(-39.28) = -40; truncation would give 1.
    EXPECT_EQ(r.framesNeededFor(0), 0);
}

// A row that sums to one passes a constant signal at unchanged level. The loop includes row
// kPhases itself, one past the last phase a pull selects, because the step out of the last phase
// leads to it.
TEST(Resampler, EachPhaseRowSumsToAboutOne) {
    Resampler r;
    r.setup(44100, 1);
    for (int i = 0; i <= Resampler::kPhases; ++i) {
        double sum = 0.0;
        for (int j = 0; j < r.taps(); ++j) sum += r.coefficientRow(i)[j];
        EXPECT_NEAR(sum, 1.0, 1e-3) << i;
    }
    // Row 1024 is row 0 moved one tap later, and the steps join neighbouring rows.
    for (int j = 0; j + 1 < r.taps(); ++j) EXPECT_NEAR(r.coefficientRow(1024)[j + 1], r.coefficientRow(0)[j], 1e-6);
    for (int j = 0; j < r.taps(); ++j)
        EXPECT_NEAR(r.coefficientRow(10)[j] + r.stepRow(10)[j], r.coefficientRow(11)[j], 1e-6);
}

TEST(Resampler, MaskedChannelsGetZeros) {
    Resampler r;
    r.setup(48000, 4);
    const float frame[4] = {0.5f, -0.5f, 0.25f, 1.0f};
    // Starts at a non-zero value so that a channel left unwritten would fail the zero check.
    float out[4] = {9, 9, 9, 9};
    for (int i = 0; i < 200; ++i) {
        while (r.pushed() < r.framesNeededFor(r.pulled())) r.push(frame);
        r.pull(out, 0);
        for (float v : out) EXPECT_EQ(v, 0.0f);
    }
    EXPECT_EQ(r.pulled(), 200);
    while (r.pushed() < r.framesNeededFor(r.pulled())) r.push(frame);
    // Bits 0 and 2 enable those channels. They must sound on this very pull, so the history has to
    // be kept up even while every channel is masked.
    r.pull(out, 0b0101u);
    EXPECT_NE(out[0], 0.0f);
    EXPECT_EQ(out[1], 0.0f);
    EXPECT_NE(out[2], 0.0f);
    EXPECT_EQ(out[3], 0.0f);
}

TEST(Resampler, ConstantInputComesOutAtOne) {
    for (double rate : {22050.0, 32000.0, 44100.0, 48000.0, 96000.0, 192000.0}) {
        Resampler r;
        r.setup(rate, 2);
        const float frame[2] = {1.0f, -1.0f};
        float out[2];
        for (int n = 0; n < 2000; ++n) {
            while (r.pushed() < r.framesNeededFor(r.pulled())) r.push(frame);
            r.pull(out, 3u);
            // By this point the window no longer reaches before frame 0. At 48000 Hz, with latency
            // 41, sample 84 has k = floor(43 x 1625 / 2048) = 34, so its oldest frame is 34 + 1 -
            // 32 = 3.
            if (n >= 2 * r.latency + 2) {
                EXPECT_NEAR(out[0], 1.0, 2e-3) << rate << " " << n;
                EXPECT_NEAR(out[1], -1.0, 2e-3) << rate << " " << n;
            }
        }
    }
}

TEST(Resampler, SineArrivesAtTheCentreTime) {
    // Device sample n is centred on engine frame (n - latency) x down / up.
    for (double rate : {32000.0, 44100.0, 48000.0, 96000.0}) {
        Resampler r;
        r.setup(rate, 1);
        const double freq = 1000.0;
        float out = 0.0f;
        double worst = 0.0;
        for (int n = 0; n < 3000; ++n) {
            while (r.pushed() < r.framesNeededFor(r.pulled())) {
                // pushed() is read before the push, so it is the index of the frame being made.
                const float x = static_cast<float>(std::sin(2 * std::numbers::pi * freq * r.pushed() / kEngineRate));
                r.push(&x);
            }
            r.pull(&out, 1u);
            if (n < 4 * r.latency) continue;
            // Centre time in seconds; dropping the latency here would shift the expected sine and
            // fail the bound.
            const double t = static_cast<double>(n - r.latency) * r.down() / r.up() / kEngineRate;
            worst = std::max(worst, std::fabs(out - std::sin(2 * std::numbers::pi * freq * t)));
        }
        EXPECT_LT(worst, 2e-3) << rate;
    }
}

TEST(Resampler, PullsMatchThePlainFormulaBitForBit) {
    for (double rate : {32000.0, 44100.0, 48000.0}) {
        Resampler r;
        r.setup(rate, 7);
        std::vector<std::vector<float>> history(7);
        unsigned seed = 12345;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            // The top 24 bits are centred and scaled to -1 up to just below 1; every such value
            // fits a float exactly, so the input adds no rounding.
            return static_cast<float>(static_cast<int>(seed >> 8) - (1 << 23)) / static_cast<float>(1 << 23);
        };
        float frame[7];
        float out[7];
        for (int n = 0; n < 1500; ++n) {
            while (r.pushed() < r.framesNeededFor(r.pulled())) {
                for (int c = 0; c < 7; ++c) {
                    frame[c] = next();
                    history[static_cast<size_t>(c)].push_back(frame[c]);
                }
                r.push(frame);
            }
            // 0x35 enables channels 0, 2, 4 and 5. Channels 1, 3 and 6 therefore sound only on
            // every fifth sample and must match after four masked pulls.
            const unsigned mask = (n % 5 == 0) ? 0x7Fu : 0x35u;
            r.pull(out, mask);
            for (int c = 0; c < 7; ++c) {
                const float expected = ((mask >> c) & 1u) ? referenceSample(r, history, c, n) : 0.0f;
                ASSERT_EQ(out[c], expected) << rate << " sample " << n << " channel " << c;
            }
        }
    }
}

TEST(Resampler, PushAndPullAllocateNothing) {
    Resampler r;
    r.setup(44100, 14);
    float frame[14] = {};
    float out[14];
    // Counting starts after setup, so only push and pull are held to the no-allocation rule.
    tavo::test::ScopedAllocationCounter counter;
    for (int n = 0; n < 5000; ++n) {
        while (r.pushed() < r.framesNeededFor(r.pulled())) {
            frame[n % 14] = static_cast<float>(n % 7) * 0.1f;
            r.push(frame);
        }
        r.pull(out, 0x3FFFu);
    }
    EXPECT_EQ(counter.allocations(), 0u);
    EXPECT_EQ(counter.frees(), 0u);
}

TEST(Resampler, SetupAgainDiscardsHistory) {
    Resampler r;
    r.setup(48000, 1);
    const float one = 1.0f;
    // More frames than the 128-frame ring holds, so any slot that survived the second setup would
    // hold a one and show up in the early pulls, whose windows reach before frame 0.
    for (int i = 0; i < 500; ++i) r.push(&one);
    r.setup(48000, 1);
    EXPECT_EQ(r.pushed(), 0);
    float out = 1.0f;
    for (int n = 0; n < 50; ++n) {
        const float zero = 0.0f;
        while (r.pushed() < r.framesNeededFor(r.pulled())) r.push(&zero);
        r.pull(&out, 1u);
        EXPECT_EQ(out, 0.0f);
    }
}
