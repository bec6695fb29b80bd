// Golden checksums lock the results here; after a deliberate change,
// TAVO_PRINT_GOLDENS=1 build/release/tests/tavo_engine_tests --gtest_filter='Resampler.*'
// prints every checksum line ready to paste (tests/engine/GoldenChecksum.h).
#include "engine/device/Resampler.h"

#include "engine/Engine.h"
#include "engine/core/EngineConstants.h"
#include "tests/engine/GoldenChecksum.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>

using tavo::Resampler;

namespace {

using tavo::kEngineRate;

// Plain per-channel reference of one pull: the formula written out directly.
float referenceSample(const Resampler& r, const std::vector<std::vector<float>>& history, int channel, long long n) {
    const long long d = (n - r.latency) * r.down();
    long long k = d / r.up();
    if (d % r.up() != 0 && d < 0) --k;
    const long long rem = d - k * r.up();
    const int phase = static_cast<int>(rem * 1024 / r.up());
    const float frac = static_cast<float>(static_cast<double>(rem * 1024 % r.up()) / static_cast<double>(r.up()));
    float sum = 0.0f;
    for (int j = 0; j < r.taps(); ++j) {
        const float product = r.stepRow(phase)[j] * frac;
        const float w = product + r.coefficientRow(phase)[j];
        const long long frame = k + 1 - r.halfLength() + j;
        const float x = frame < 0 ? 0.0f : history[static_cast<size_t>(channel)][static_cast<size_t>(frame)];
        sum += w * x;
    }
    return sum;
}

// The next value of a fixed pseudo-random sequence, uniform in -1..1.
float nextRandom(unsigned& seed) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(static_cast<int>(seed >> 8) - (1 << 23)) / static_cast<float>(1 << 23);
}

// The bit patterns of a run of floats, for checksums.
std::vector<uint32_t> bitsOf(const std::vector<float>& values) {
    std::vector<uint32_t> bits(values.size());
    if (!values.empty()) std::memcpy(bits.data(), values.data(), values.size() * sizeof(float));
    return bits;
}

uint64_t floatChecksum(const std::vector<float>& values) {
    const std::vector<uint32_t> bits = bitsOf(values);
    return tavo::test::tableChecksum(bits.data(), static_cast<int>(bits.size()));
}

// Pulls `samples` device samples of every channel, pushing exactly the frames each
// pull needs from next(frame); the mask changes from sample to sample so that whole,
// partial and empty groups of channels all take part. Returns every output value.
std::vector<float> pullAll(Resampler& r, int samples, const std::function<void(float*)>& next) {
    std::vector<float> outputs;
    outputs.reserve(static_cast<size_t>(samples) * static_cast<size_t>(r.channels()));
    float frame[Resampler::kMaxChannels] = {};
    float out[Resampler::kMaxChannels];
    const unsigned masks[] = {0xFFFFu, 0x3FFFu, 0x2A55u, 0x0F00u, 0u, 0x8001u, 0x00F0u};
    for (int n = 0; n < samples; ++n) {
        while (r.pushed() < r.framesNeededFor(r.pulled())) {
            next(frame);
            r.push(frame);
        }
        r.pull(out, masks[n % 7]);
        outputs.insert(outputs.end(), out, out + r.channels());
    }
    return outputs;
}

}  // namespace

TEST(Resampler, SetupDerivesRatioFilterAndRing) {
    struct Case { double rate; int channels; int hostRate; long long up, down; int m, taps, latency, ring, outChannels; };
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
        for (long long n = -200; n < 3000; ++n) {
            const long long needed = r.framesNeededFor(n);
            const long long k = needed - 1 - r.halfLength();  // floor((n - latency) x down / up)
            const long long d = (n - r.latency) * r.down();
            EXPECT_LE(k * r.up(), d) << n;
            EXPECT_GT((k + 1) * r.up(), d) << n;
            if (n < 0) continue;
            const long long f = r.frameForHostSample(n);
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
    float out[4] = {9, 9, 9, 9};
    for (int i = 0; i < 200; ++i) {
        while (r.pushed() < r.framesNeededFor(r.pulled())) r.push(frame);
        r.pull(out, 0);
        for (float v : out) EXPECT_EQ(v, 0.0f);
    }
    EXPECT_EQ(r.pulled(), 200);
    while (r.pushed() < r.framesNeededFor(r.pulled())) r.push(frame);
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
                const float x = static_cast<float>(std::sin(2 * std::numbers::pi * freq * r.pushed() / kEngineRate));
                r.push(&x);
            }
            r.pull(&out, 1u);
            if (n < 4 * r.latency) continue;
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
        auto next = [&seed] { return nextRandom(seed); };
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
            const unsigned mask = (n % 5 == 0) ? 0x7Fu : 0x35u;
            r.pull(out, mask);
            for (int c = 0; c < 7; ++c) {
                const float expected = ((mask >> c) & 1u) ? referenceSample(r, history, c, n) : 0.0f;
                ASSERT_EQ(out[c], expected) << rate << " sample " << n << " channel " << c;
            }
        }
    }
}

// Groups that are silent under a pull's window are not summed; their outputs must
// still be the plain formula's, bit for bit, also as a burst enters and leaves the
// window, and a -0.0 input counts as sound.
TEST(Resampler, SilentGroupsKeepThePlainFormulaBitForBit) {
    for (double rate : {44100.0, 96000.0}) {
        SCOPED_TRACE(rate);
        Resampler r;
        r.setup(rate, 14);
        std::vector<std::vector<float>> history(14);
        unsigned seed = 777;
        long long frameIndex = 0;
        auto value = [&seed] { return nextRandom(seed); };
        float frame[14];
        float out[14];
        for (int n = 0; n < 4000; ++n) {
            while (r.pushed() < r.framesNeededFor(r.pulled())) {
                const long long f = frameIndex++;
                for (int c = 0; c < 14; ++c) {
                    float v = 0.0f;
                    if (c < 4) v = value();                               // always sounding
                    else if (c == 5 && f % 331 == 0) v = value();         // single frames now and then
                    else if (c == 6 && f % 997 == 500) v = -0.0f;         // a negative zero
                    else if (c >= 12 && f >= 1500 && f < 1520) v = value();  // one short burst
                    frame[c] = v;
                    history[static_cast<size_t>(c)].push_back(v);
                }
                r.push(frame);
            }
            const unsigned mask = n % 9 == 0 ? 0x0FF0u : 0x3FFFu;
            r.pull(out, mask);
            for (int c = 0; c < 14; ++c) {
                const float expected = ((mask >> c) & 1u) ? referenceSample(r, history, c, n) : 0.0f;
                uint32_t got = 0, want = 0;
                std::memcpy(&got, &out[c], sizeof got);
                std::memcpy(&want, &expected, sizeof want);
                ASSERT_EQ(got, want) << "sample " << n << " channel " << c;
            }
        }
    }
}

// Pulls of several samples at once, summed side by side, give the single pulls'
// bits: over rates, channel counts and masks, with silent groups, single frames,
// bursts and -0.0 in the input, and with frames pushed ahead of the pulls.
TEST(Resampler, BatchedPullsAreTheSinglePullsBitForBit) {
    struct Case { double rate; int channels; };
    const Case cases[] = {{44100.0, 14}, {48000.0, 14}, {96000.0, 14}, {8000.0, 3}, {192000.0, 16}, {32000.0, 6}};
    const int counts[] = {1, 2, 3, 4, 5, 7, 9, 4, 1, 2};
    const unsigned masks[] = {0x3FFFu, 0x0003u, 0x0033u, 0x0FF0u, 0u, 0xFFFFu, 0x0101u};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        Resampler single, batched;
        single.setup(c.rate, c.channels);
        batched.setup(c.rate, c.channels);
        // Frame f of the input, the same for both.
        auto frameAt = [&c](long long f, float* frame) {
            unsigned seed = static_cast<unsigned>(f) * 2654435761u + 12345u;
            for (int ch = 0; ch < c.channels; ++ch) {
                float v = 0.0f;
                if (ch < 2) v = nextRandom(seed);                                       // always sounding
                else if (ch == 5 && f % 331 == 0) v = nextRandom(seed);                 // single frames
                else if (ch == 6 && f % 997 == 500) v = -0.0f;                          // a negative zero
                else if (ch >= 12 && f % 3000 >= 1500 && f % 3000 < 1520) v = nextRandom(seed);  // bursts
                frame[ch] = v;
            }
        };
        float frame[Resampler::kMaxChannels];
        float one[Resampler::kMaxChannels];
        std::vector<float> many(static_cast<size_t>(9 * c.channels));
        int step = 0;
        while (single.pulled() < 6000) {
            const int count = counts[step % 10];
            const unsigned mask = masks[step % 7];
            ++step;
            // The batched one gets its frames up front, some of the time a few more.
            const long long ahead = step % 3 == 0 ? Resampler::kPushAhead / 2 : 0;
            const long long target = batched.framesNeededFor(batched.pulled() + count - 1) + ahead;
            while (batched.pushed() < target) {
                frameAt(batched.pushed(), frame);
                batched.push(frame);
            }
            batched.pull(many.data(), count, mask);
            for (int q = 0; q < count; ++q) {
                while (single.pushed() < single.framesNeededFor(single.pulled())) {
                    frameAt(single.pushed(), frame);
                    single.push(frame);
                }
                const long long n = single.pulled();
                single.pull(one, mask);
                for (int ch = 0; ch < c.channels; ++ch) {
                    uint32_t got = 0, want = 0;
                    std::memcpy(&got, &many[static_cast<size_t>(q * c.channels + ch)], sizeof got);
                    std::memcpy(&want, &one[ch], sizeof want);
                    ASSERT_EQ(got, want) << "sample " << n << " channel " << ch << " count " << count;
                }
            }
        }
    }
}

// Silence taken in strides (runs of zero frames stored at once, runs of zero
// samples skipped) leaves the resampler exactly where frame by frame pushes and
// sample by sample pulls leave it: every output bit and the position agree. The
// input has long silences in every group, a hit right after one, single frames,
// a -0.0 (which counts as sound) and separate outputs that sound only now and then.
TEST(Resampler, SkippedSilenceIsThePlainPullsBitForBit) {
    struct Case { double rate; int channels; unsigned mask; };
    const Case cases[] = {{44100.0, 14, 0x3FFFu}, {48000.0, 14, 0x0003u}, {48000.0, 14, 0x3FFFu},
                          {96000.0, 14, 0x300Fu}, {8000.0, 3, 0x7u},     {192000.0, 16, 0xFFFFu}};
    constexpr int kRun = 32;  // frames stored at once, as the processor renders them
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        SCOPED_TRACE(c.mask);
        auto frameAt = [&c](long long f, float* frame) {
            unsigned seed = static_cast<unsigned>(f) * 2654435761u + 99u;
            for (int ch = 0; ch < c.channels; ++ch) {
                float v = 0.0f;
                const long long inCycle = f % 20000;
                if (ch < 2 && inCycle >= 9000 && inCycle < 9000 + 2000 / (1 + f / 20000))  // a decaying hit
                    v = nextRandom(seed) / static_cast<float>(1 + inCycle - 9000);
                else if (ch == 5 && f % 7001 == 0 && f > 0) v = nextRandom(seed);  // single frames
                else if (ch == 6 && f == 31234) v = -0.0f;                         // a negative zero
                else if (ch >= 12 && inCycle >= 15000 && inCycle < 15003) v = nextRandom(seed);
                frame[ch] = v;
            }
        };
        auto zero = [&c](const float* frame) {
            for (int ch = 0; ch < c.channels; ++ch) {
                uint32_t bits = 0;
                std::memcpy(&bits, &frame[ch], sizeof bits);
                if (bits != 0) return false;
            }
            return true;
        };

        Resampler plain, strided;
        plain.setup(c.rate, c.channels);
        strided.setup(c.rate, c.channels);
        const long long samples = static_cast<long long>(c.rate * 1.8);
        std::vector<float> plainOut(static_cast<size_t>(samples * c.channels));
        std::vector<float> stridedOut(plainOut.size(), 1.0f);
        float frame[Resampler::kMaxChannels];
        for (long long n = 0; n < samples; ++n) {
            while (plain.pushed() < plain.framesNeededFor(plain.pulled())) {
                frameAt(plain.pushed(), frame);
                plain.push(frame);
            }
            plain.pull(&plainOut[static_cast<size_t>(n * c.channels)], c.mask);
        }

        long long skipped = 0;
        float run[kRun][Resampler::kMaxChannels];
        while (strided.pulled() < samples) {
            const long long n = strided.pulled();
            if (strided.pushed() < strided.framesNeededFor(n)) {
                // A run of frames; one with every frame zero is stored at once.
                bool silent = true;
                for (int k = 0; k < kRun; ++k) {
                    frameAt(strided.pushed() + k, run[k]);
                    silent = silent && zero(run[k]);
                }
                if (silent) {
                    strided.pushZeros(kRun);
                } else {
                    for (auto& f : run) strided.push(f);
                }
            }
            const int left = static_cast<int>(std::min<long long>(samples - n, 1000));
            const int quiet = strided.skipZeros(left, c.mask);
            ASSERT_EQ(strided.pulled(), n + quiet);
            for (long long q = n; q < n + quiet; ++q)
                std::fill_n(&stridedOut[static_cast<size_t>(q * c.channels)], c.channels, 0.0f);
            skipped += quiet;
            if (quiet == 0 && strided.pushed() >= strided.framesNeededFor(n))
                strided.pull(&stridedOut[static_cast<size_t>(n * c.channels)], c.mask);
        }
        // Most of the input is silence, and most of it was skipped.
        EXPECT_GT(skipped, samples / 2);
        EXPECT_EQ(strided.framesNeededFor(strided.pulled()), plain.framesNeededFor(plain.pulled()));
        ASSERT_EQ(bitsOf(stridedOut), bitsOf(plainOut));

        // The same frames pushed afterwards give the same next samples.
        std::vector<float> a(static_cast<size_t>(c.channels)), b(a.size());
        for (int n = 0; n < 300; ++n) {
            while (plain.pushed() < plain.framesNeededFor(plain.pulled())) {
                frameAt(plain.pushed() % 12000 + 9000, frame);
                plain.push(frame);
            }
            while (strided.pushed() < plain.pushed()) {
                frameAt(strided.pushed() % 12000 + 9000, frame);
                strided.push(frame);
            }
            plain.pull(a.data(), 0xFFFFu);
            strided.pull(b.data(), 0xFFFFu);
            ASSERT_EQ(bitsOf(b), bitsOf(a)) << "sample " << n;
        }
    }
}

// The pull position is carried from sample to sample; after a long run it must
// still give the frame mapping and, bit for bit, the samples of the plain formula.
TEST(Resampler, LongRunsKeepThePlainFormula) {
    struct Case { double rate; int skipped, checked; };
    const Case cases[] = {
        {1.0, 40, 4}, {7919.0, 150000, 200}, {44100.0, 400000, 200}, {48000.0, 400000, 200}, {96000.0, 900000, 200}};
    for (const Case& c : cases) {
        Resampler r;
        r.setup(c.rate, 2);
        SCOPED_TRACE(c.rate);
        auto formula = [&r](long long n) {
            const long long d = (n - r.latency) * r.down();
            long long k = d / r.up();
            if (d % r.up() != 0 && d < 0) --k;
            return k + 1 + r.halfLength();
        };
        // Masked pulls read no frames, so the position runs ahead without any pushed.
        float out[2];
        for (long long n = 0; n < c.skipped; ++n) {
            ASSERT_EQ(r.framesNeededFor(r.pulled()), formula(n)) << n;
            r.pull(out, 0u);
        }
        std::vector<std::vector<float>> history(2);
        unsigned seed = 99;
        for (long long n = c.skipped; n < c.skipped + c.checked; ++n) {
            ASSERT_EQ(r.framesNeededFor(r.pulled()), formula(n)) << n;
            while (r.pushed() < r.framesNeededFor(r.pulled())) {
                float frame[2];
                for (int ch = 0; ch < 2; ++ch) {
                    frame[ch] = nextRandom(seed);
                    history[static_cast<size_t>(ch)].push_back(frame[ch]);
                }
                r.push(frame);
            }
            r.pull(out, 3u);
            for (int ch = 0; ch < 2; ++ch) ASSERT_EQ(out[ch], referenceSample(r, history, ch, n)) << n << " " << ch;
        }
    }
}

TEST(Resampler, PushAndPullAllocateNothing) {
    Resampler r;
    r.setup(44100, 14);
    float frame[14] = {};
    float out[14];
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

// Golden checksums of the filter tables and of the output bits for a fixed input at
// several rates. The output must be the same bit for bit in every build (optimised
// and debug, any vectorisation of the inner loops): the table build is double
// precision, every multiply and add on the samples single precision, taps summed
// in increasing order, no contraction into FMA.
TEST(Resampler, GoldenChecksumsOfTablesAndOutput) {
    struct Case { double rate; int channels; uint64_t table, output; };
    const Case cases[] = {
        {8000, 3, 0x193e6b9104d4dc63ull, 0xcef7b375903d14f4ull},
        {22050, 14, 0x6fcd63f62805bb7ull, 0x7ab96b94aa00fadull},
        {32000, 14, 0x283cf9a39806eafull, 0x1dfc510838753d0cull},
        {44100, 14, 0xfb65f547fe96e79full, 0x61751713e1b6745eull},
        {48000, 16, 0xfb65f547fe96e79full, 0xb1b39e0fe10eb7b3ull},
        {88200, 9, 0xfb65f547fe96e79full, 0xd89c5349a0eb9bfeull},
        {96000, 14, 0xfb65f547fe96e79full, 0xec256ff1ebd170a0ull},
        {192000, 2, 0xfb65f547fe96e79full, 0xac04d2a513b6e42dull},
    };
    for (const Case& c : cases) {
        Resampler r;
        r.setup(c.rate, c.channels);
        const size_t taps = static_cast<size_t>(r.taps());
        std::vector<float> table(r.coefficientRow(0), r.coefficientRow(0) + (Resampler::kPhases + 1) * taps);
        table.insert(table.end(), r.stepRow(0), r.stepRow(0) + Resampler::kPhases * taps);
        const uint64_t tableSum = floatChecksum(table);

        // Per channel a different mix of white noise and a sawtooth, in exact
        // binary fractions, with now and then a full-scale step.
        uint32_t seed = 0x1234567u;
        int64_t frameIndex = 0;
        const int channels = r.channels();
        auto next = [&](float* frame) {
            for (int ch = 0; ch < channels; ++ch) {
                seed = seed * 1664525u + 1013904223u;
                const int noise = static_cast<int>(seed >> 9) - (1 << 22);              // +-2^22
                const int saw = static_cast<int>((frameIndex * (ch + 3)) % 512) - 256;  // +-256
                int v = noise / (ch + 1) + saw * (1 << 13);
                if ((frameIndex + ch * 97) % 1500 < 40) v = (ch % 2 == 0) ? (1 << 23) : -(1 << 23);
                frame[ch] = static_cast<float>(v) / static_cast<float>(1 << 23);
            }
            ++frameIndex;
        };
        const uint64_t outputSum = floatChecksum(pullAll(r, 3000, next));
        tavo::test::reportGolden(tableSum == c.table && outputSum == c.output,
                                 "{" + std::to_string(static_cast<int>(c.rate)) + ", " + std::to_string(c.channels) +
                                     ", " + tavo::test::hex64(tableSum) + ", " + tavo::test::hex64(outputSum) + "},");
        EXPECT_EQ(tableSum, c.table) << c.rate << ": table checksum";
        EXPECT_EQ(outputSum, c.output) << c.rate << ": output checksum";
    }
}

// The whole audio path: a kit rendered by the engine, its 14 bus values scaled by
// 2^-31 as the processor scales them, through the resampler at the common device
// rates. Locks the engine and the resampler together, bit for bit.
TEST(Resampler, GoldenChecksumOfAnEngineRender) {
    struct Case { double rate; uint64_t output; };
    const Case cases[] = {{44100, 0x2aa87df9e44ce858ull}, {48000, 0xf0193b74a571e64ull}, {96000, 0x32c362f1557e0eull}};
    for (const Case& c : cases) {
        tavo::Engine engine;
        const int waves[6] = {0, 7, 13, 22, 31, 39};
        for (int ch = 0; ch < 6; ++ch) {
            engine.setParam(ch, tavo::Param::tone_wave, waves[ch]);
            engine.setParam(ch, tavo::Param::tone_pitch, 70 + 20 * ch);
            engine.setParam(ch, tavo::Param::tone_decay, 20 + 5 * ch);
            engine.setParam(ch, tavo::Param::noise_filter_type, ch);
            engine.setParam(ch, tavo::Param::noise_decay, 10 + 4 * ch);
            engine.setParam(ch, tavo::Param::mix, 4 * ch + 6);
            engine.setParam(ch, tavo::Param::click_level, 5 * ch);
            engine.setParam(ch, tavo::Param::click_type, 6 * ch);
            engine.setParam(ch, tavo::Param::dist_amount, 6 * ch);
            engine.setParam(ch, tavo::Param::pan, 8 * ch);
            engine.setParam(ch, tavo::Param::level, 35);
            engine.setOutput(ch, ch + 1);
        }
        engine.setParam(4, tavo::Param::echo_feedback, 22);
        engine.setParam(4, tavo::Param::echo_amount, 20);
        engine.finishWaveSwitches();

        Resampler r;
        r.setup(c.rate, 14);
        tavo::Engine::BusFrame bus{};
        int64_t frameIndex = 0;
        auto next = [&](float* frame) {
            if (frameIndex % 2500 == 0) engine.noteOn(static_cast<int>(frameIndex / 2500) % 6, static_cast<int>(127 - frameIndex / 400));
            engine.renderFrame(bus, nullptr);
            for (int b = 0; b < 7; ++b)
                for (int side = 0; side < 2; ++side)
                    frame[2 * b + side] = static_cast<float>(bus[static_cast<size_t>(b)][static_cast<size_t>(side)]) *
                                          (1.0f / 2147483648.0f);
            ++frameIndex;
        };
        const std::vector<float> outputs = pullAll(r, 20000, next);
        float peak = 0.0f;
        for (float v : outputs) peak = std::max(peak, std::fabs(v));
        EXPECT_GT(peak, 0.05f) << c.rate;  // the kit really sounds
        const uint64_t outputSum = floatChecksum(outputs);
        tavo::test::expectGolden(outputSum, c.output,
                                 "{" + std::to_string(static_cast<int>(c.rate)) + ", " + tavo::test::hex64(outputSum) +
                                     "},");
    }
}
