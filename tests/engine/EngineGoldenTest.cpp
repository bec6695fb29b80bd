// Golden renders of the whole engine and of what is built on it: a long scripted
// session that walks every wave, filter type, distortion type, envelope mode and
// echo setting with hits and live parameter changes; the busy kit of the benchmark;
// the 14-channel resampler at several device rates; and offline hit renders. They
// lock every output bit, so a rewrite for speed must leave them untouched; a
// deliberate change of the arithmetic updates them from the printed lines:
// TAVO_PRINT_GOLDENS=1 build/release/tests/tavo_engine_tests --gtest_filter='EngineGolden.*'
// prints every checksum line ready to paste (GoldenChecksum.h).
#include "engine/Engine.h"
#include "engine/EngineBridge.h"
#include "engine/core/EngineConstants.h"
#include "engine/device/HitRender.h"
#include "engine/core/ParamTable.h"
#include "engine/device/Resampler.h"
#include "tests/engine/GoldenChecksum.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace tavo;

namespace {

// A small deterministic generator for the script (its own, so the script never
// depends on a library's random numbers).
struct ScriptRandom {
    uint32_t s = 0x2545F491u;
    uint32_t next() {
        s = s * 1664525u + 1013904223u;
        return s >> 8;
    }
    int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
};

using test::Checksum;
using test::hex64;

void addFrame(Checksum& sum, const Engine& engine, const Engine::BusFrame& out, const FrameTaps& taps) {
    for (const auto& bus : out)
        for (int w : bus) sum.add(static_cast<uint32_t>(w));
    for (int c = 0; c < 6; ++c) {
        const auto i = static_cast<size_t>(c);
        sum.add64(taps.toneNoise[i]);
        sum.add64(taps.distortionOut[i]);
        sum.add64(taps.channelWord[i]);
        sum.add64(taps.eqOut[i]);
        sum.add64(engine.toneOutput(c));
        sum.add(static_cast<uint32_t>(engine.noiseEnvelopeValue(c)));
        sum.add(static_cast<uint32_t>(engine.noiseEnvelopeExponent(c)));
    }
}

// Every parameter of a channel at a random value in its range, the wave and the
// filter and distortion types chosen by the caller so that all of them are met.
ChannelParams randomChannel(ScriptRandom& r, int waveCode, int filterType, int distType) {
    ChannelParams p;
    for (int i = 0; i < kNumParams; ++i) p[i] = r.below(paramTable()[i].max + 1);
    p[Param::tone_wave] = waveIndexFromCode(waveCode);
    p[Param::noise_filter_type] = filterType;
    p[Param::dist_type] = distType;
    p[Param::level] = 30 + r.below(21);
    p[Param::mix] = 5 + r.below(31);
    return p;
}

void applyChannel(Engine& engine, int c, const ChannelParams& p) {
    for (int i = 0; i < kNumParams; ++i) engine.setParam(c, static_cast<Param>(i), p[i]);
}

// The scripted session: 40 rounds of 3000 frames. Round r gives channel c the wave
// code (7 r + c) mod 40, filter type (r + c) mod 7 and distortion type (r + 2 c) mod 3
// with every other parameter random; hits fall at random frames, and some
// parameters (wave, spectra, timbre, filter, distortion, EQ, level, pan, echo
// feedback) change while voices sound.
uint64_t renderSession(int rounds, int framesPerRound) {
    ScriptRandom r;
    Engine engine;
    Engine::BusFrame out{};
    FrameTaps taps;
    Checksum sum;
    for (int round = 0; round < rounds; ++round) {
        engine.noiseIndependent = (round % 3) == 1;
        engine.echoSync = (round % 4) != 3;
        engine.setEchoTempo(r.below(571));
        engine.setEchoDivision(r.below(11));
        engine.setMasterLevel(90 + r.below(38));
        for (int c = 0; c < 6; ++c) {
            engine.setVelocityCurve(c, r.below(6));
            engine.setOutput(c, r.below(7));
            engine.setMute(c, round % 9 == 5 && c == 2);
            engine.setSolo(c, round % 11 == 7 && c == 4);
            applyChannel(engine, c, randomChannel(r, (7 * round + c) % 40, (round + c) % 7, (round + 2 * c) % 3));
        }
        for (int f = 0; f < framesPerRound; ++f) {
            // Each draw in a statement of its own: the order in which a call's
            // arguments are evaluated differs between compilers.
            if (r.below(300) == 0) {
                const int velocity = 1 + r.below(127);
                const int channel = r.below(6);
                engine.noteOn(channel, velocity);
            }
            if (f % 600 == 0) engine.noteOn(f / 600 % 6, 127);
            if (r.below(1500) == 0) {
                static constexpr Param kLive[] = {Param::tone_wave,        Param::tone_spectra,  Param::tone_timbre,
                                                  Param::noise_filter_type, Param::noise_filter_freq,
                                                  Param::noise_filter_res, Param::dist_amount,   Param::dist_type,
                                                  Param::eq_gain,          Param::eq_freq,       Param::level,
                                                  Param::pan,              Param::echo_feedback, Param::mix};
                const Param p = kLive[r.below(static_cast<int>(std::size(kLive)))];
                const int value = r.below(paramInfo(p).max + 1);
                const int channel = r.below(6);
                engine.setParam(channel, p, value);
            }
            engine.renderFrame(out, &taps);
            addFrame(sum, engine, out, taps);
        }
    }
    return sum.h;
}

// The benchmark's busy kit: six heavy channels re-hit every 2048 frames.
void loadBusyKit(EngineBridge& bridge) {
    static const int kCodes[6] = {1, 29, 22, 39, 36, 15};
    for (int c = 0; c < 6; ++c) {
        ChannelParams& p = bridge.params[static_cast<size_t>(c)];
        p = ChannelParams();
        p[Param::tone_wave] = waveIndexFromCode(kCodes[c]);
        p[Param::tone_decay] = 45;
        p[Param::tone_timbre] = 30;
        p[Param::tone_timb_env] = 40;
        p[Param::tone_pitch] = 90 + 12 * c;
        p[Param::tone_bend] = 70;
        p[Param::noise_filter_type] = c % 2 == 0 ? 3 : 1;
        p[Param::noise_filter_res] = 18;
        p[Param::noise_filter_freq] = 30;
        p[Param::noise_decay] = 40;
        p[Param::mix] = 20;
        p[Param::click_level] = 20;
        p[Param::click_type] = 3 * c;
        p[Param::dist_type] = 0;
        p[Param::dist_amount] = 30;
        p[Param::eq_gain] = 40;
        p[Param::eq_freq] = 30;
        p[Param::echo_feedback] = 20;
        p[Param::echo_amount] = 15;
        p[Param::pan] = 8 * c;
    }
    bridge.echoDivision = 8;
    bridge.reset();
}

}  // namespace

TEST(EngineGolden, ScriptedSessionOverEveryWaveAndFilterRendersTheCheckedWords) {
    const uint64_t sum = renderSession(40, 3000);
    test::expectGolden(sum, 0x7bda41d04edd059full, "scripted session: checksum " + hex64(sum));
}

TEST(EngineGolden, BusyKitRendersTheCheckedWords) {
    EngineBridge bridge;
    loadBusyKit(bridge);
    Engine& engine = *bridge.engine;
    Engine::BusFrame out{};
    FrameTaps taps;
    Checksum sum;
    for (int f = 0; f < 60000; ++f) {
        if (f % 2048 == 0)
            for (int c = 0; c < 6; ++c) engine.noteOn(c, 127);
        engine.renderFrame(out, &taps);
        addFrame(sum, engine, out, taps);
    }
    test::expectGolden(sum.h, 0xd51f279f81f852d6ull, "busy kit: checksum " + hex64(sum.h));
}

// The audio path of the processor: the busy kit and a preview engine summed into
// bus 0, five channels routed to separate outputs, 14 channels through the
// resampler, every float bit checked.
TEST(EngineGolden, ResampledBusyKitGivesTheCheckedFloats) {
    struct Case { double rate; unsigned mask; uint64_t sum; };
    const Case cases[] = {
        {22050.0, 0x3FFFu, 0x91d387dbd5598761ull},
        {44100.0, 0x3FFFu, 0xe97f2ec3e7ceb1b0ull},
        {48000.0, 0x3FFFu, 0x72ccc98985351198ull},
        {96000.0, 0x3FFFu, 0xfaf8c889db58cb80ull},
        {48000.0, 0x0C33u, 0x335dc888c3654956ull},
    };
    constexpr float kScale = 1.0f / 2147483648.0f;
    for (const Case& c : cases) {
        EngineBridge main;
        loadBusyKit(main);
        main.output = {0, 1, 2, 3, 4, 6};  // five channels also on separate outputs
        main.reset();
        EngineBridge preview;
        loadBusyKit(preview);
        Resampler resampler;
        resampler.setup(c.rate, 14);
        Engine::BusFrame out{};
        Engine::BusFrame previewOut{};
        float frame[14];
        float samples[14];
        Checksum sum;
        long long pushed = 0;
        for (int n = 0; n < 20000; ++n) {
            while (resampler.pushed() < resampler.framesNeededFor(resampler.pulled())) {
                if (pushed % 2048 == 0)
                    for (int ch = 0; ch < 6; ++ch) main.engine->noteOn(ch, 127);
                if (pushed % 6855 == 0) preview.engine->noteOn(static_cast<int>((pushed / 6855) % 6), 100);
                main.engine->renderFrame(out);
                preview.engine->renderFrame(previewOut);
                for (int bus = 0; bus < 7; ++bus) {
                    frame[2 * bus] = static_cast<float>(out[static_cast<size_t>(bus)][0]) * kScale;
                    frame[2 * bus + 1] = static_cast<float>(out[static_cast<size_t>(bus)][1]) * kScale;
                }
                frame[0] += static_cast<float>(previewOut[0][0]) * kScale;
                frame[1] += static_cast<float>(previewOut[0][1]) * kScale;
                resampler.push(frame);
                ++pushed;
            }
            resampler.pull(samples, c.mask);
            for (float s : samples) sum.addFloat(s);
        }
        char mask[16];
        std::snprintf(mask, sizeof mask, "0x%04Xu", c.mask);
        test::expectGolden(sum.h, c.sum,
                           "{" + std::to_string(static_cast<int>(c.rate)) + ".0, " + mask + ", " + hex64(sum.h) + "},");
    }
}

TEST(EngineGolden, HitRendersGiveTheCheckedLevels) {
    struct Case { int wave; int decay; int echoFeedback; int echoAmount; uint64_t sum; };
    const Case cases[] = {
        {1, 50, 20, 20, 0x38e3c6677d428929ull},
        {22, 30, 0, 0, 0x7377e4d492fd7107ull},
        {39, 20, 25, 10, 0x48082daf463df305ull},
        {15, 40, 10, 15, 0xe3427abdc458d9c0ull},
    };
    for (const Case& c : cases) {
        ChannelParams p;
        p[Param::tone_wave] = waveIndexFromCode(c.wave);
        p[Param::tone_decay] = c.decay;
        p[Param::noise_attack] = 30;
        p[Param::noise_decay] = c.decay;
        p[Param::echo_feedback] = c.echoFeedback;
        p[Param::echo_amount] = c.echoAmount;
        HitLevels levels;
        ASSERT_TRUE(renderHitLevels(p, 127, levels, {}));
        Checksum sum;
        for (size_t i = 0; i < levels.tone.size(); ++i) {
            sum.add64(static_cast<int64_t>(levels.tone[i]));
            uint64_t bits = 0;
            std::memcpy(&bits, &levels.noise[i], sizeof bits);
            sum.add64(static_cast<int64_t>(bits));
            sum.add((levels.toneSet[i] ? 1u : 0u) | (levels.noiseSet[i] ? 2u : 0u));
        }
        sum.add64(static_cast<int64_t>(levels.length * kEngineRate));
        test::expectGolden(sum.h, c.sum,
                           "{" + std::to_string(c.wave) + ", " + std::to_string(c.decay) + ", " +
                               std::to_string(c.echoFeedback) + ", " + std::to_string(c.echoAmount) + ", " +
                               hex64(sum.h) + "},");
    }
}
