// The engine playing a kit: buses, routing, mute and solo, choke, echo, the frame
// latency of a hit, determinism and allocation-free rendering.
#include "engine/Engine.h"

#include "engine/chain/Echo.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace tavo;

namespace {

using Frames = std::vector<Engine::BusFrame>;

// Six channels with clearly different settings; channels 1 and 2 share the mute
// group; channel 5 echoes twice at its own level on a 600 BPM beat.
void setUpKit(Engine& e) {
    const struct { int wave, pitch, decay, filterType, filterFreq, noiseDecay, click, clickLevel, dist, distType,
                   eqGain, pan, mix; } kit[6] = {
        {0, 100, 30, 0, 20, 20, 0, 30, 0, 0, 24, 20, 10},
        {5, 130, 25, 1, 30, 25, 12, 40, 10, 0, 30, 10, 20},
        {12, 150, 20, 3, 35, 30, 28, 25, 0, 0, 18, 30, 30},
        {20, 110, 35, 4, 40, 15, 5, 45, 20, 1, 10, 0, 25},
        {30, 160, 15, 5, 45, 35, 20, 20, 15, 2, 36, 40, 15},
        {36, 120, 28, 6, 25, 10, 33, 35, 0, 0, 24, 20, 22},
    };
    for (int c = 0; c < 6; ++c) {
        const auto& k = kit[c];
        e.setParam(c, Param::tone_wave, k.wave);
        e.setParam(c, Param::tone_pitch, k.pitch);
        e.setParam(c, Param::tone_decay, k.decay);
        e.setParam(c, Param::noise_filter_type, k.filterType);
        e.setParam(c, Param::noise_filter_freq, k.filterFreq);
        e.setParam(c, Param::noise_decay, k.noiseDecay);
        e.setParam(c, Param::click_type, k.click);
        e.setParam(c, Param::click_level, k.clickLevel);
        e.setParam(c, Param::dist_amount, k.dist);
        e.setParam(c, Param::dist_type, k.distType);
        e.setParam(c, Param::eq_gain, k.eqGain);
        e.setParam(c, Param::pan, k.pan);
        e.setParam(c, Param::mix, k.mix);
        e.setParam(c, Param::level, 30);  // keeps the sums clear of the bus limit
    }
    e.setParam(1, Param::mute_group, 1);
    e.setParam(2, Param::mute_group, 1);
    e.setParam(5, Param::echo_feedback, 22);
    e.setParam(5, Param::echo_amount, 20);
    e.echoSync = false;
    e.setEchoTempo(520);  // 600 BPM: 3808.59375 frames per repeat
    e.finishWaveSwitches();
}

// The script: hits by MIDI note and by channel over about half a second.
void playScript(Engine& e, int frame) {
    switch (frame) {
        case 3000: e.noteOnNote(36, 110, 1); break;  // channel 0
        case 3500: e.noteOn(1, 90); break;
        case 4000: e.noteOnNote(38, 100, 5); break;  // channel 2, chokes 1
        case 4200: e.noteOn(3, 127); break;
        case 4400: e.noteOnNote(40, 70, 1); break;   // channel 4
        case 5000: e.noteOn(5, 120); break;          // echoes at +3809 and +7618
        case 9000: e.noteOnNote(37, 60, 2); break;   // channel 1 again
        default: break;
    }
}

constexpr int kScriptFrames = 20000;

Frames renderKit(const std::function<void(Engine&)>& configure) {
    Engine e;
    setUpKit(e);
    configure(e);
    Frames frames(kScriptFrames);
    for (int f = 0; f < kScriptFrames; ++f) {
        playScript(e, f);
        e.renderFrame(frames[static_cast<size_t>(f)]);
    }
    return frames;
}

int64_t energy(const Frames& frames, int bus, int side) {
    int64_t sum = 0;
    for (const auto& f : frames) sum += std::llabs(static_cast<long long>(f[static_cast<size_t>(bus)][static_cast<size_t>(side)]) >> 8);
    return sum;
}

bool silent(const Frames& frames, int bus) { return energy(frames, bus, 0) == 0 && energy(frames, bus, 1) == 0; }

// Only channel c is heard (the others muted from the start).
Frames soloRender(int c, const std::function<void(Engine&)>& configure = [](Engine&) {}) {
    return renderKit([&](Engine& e) {
        configure(e);
        for (int j = 0; j < 6; ++j)
            if (j != c) e.setMute(j, true);
    });
}

}  // namespace

TEST(EngineKit, MainBusCarriesEveryChannelAsTheSumOfItsParts) {
    const Frames full = renderKit([](Engine&) {});
    std::array<Frames, 6> parts;
    for (int c = 0; c < 6; ++c) {
        parts[static_cast<size_t>(c)] = soloRender(c);
        EXPECT_GT(energy(parts[static_cast<size_t>(c)], 0, 0) + energy(parts[static_cast<size_t>(c)], 0, 1), 0)
            << "channel " << c << " is not on the main bus";
        for (int b = 1; b < 7; ++b) EXPECT_TRUE(silent(parts[static_cast<size_t>(c)], b)) << "bus " << b;
    }
    // The mixer adds the channels' products exactly (no bus reaches its limit here).
    for (size_t f = 0; f < full.size(); ++f) {
        for (size_t side = 0; side < 2; ++side) {
            int64_t sum = 0;
            for (const auto& p : parts) sum += p[f][0][side];
            ASSERT_EQ(full[f][0][side], sum) << "frame " << f << " side " << side;
        }
    }
}

TEST(EngineKit, SeparateOutputsCarryOnlyTheirChannel) {
    const Frames routed = renderKit([](Engine& e) {
        for (int c = 0; c < 6; ++c) e.setOutput(c, c + 1);
    });
    EXPECT_TRUE(silent(routed, 0));
    for (int c = 0; c < 6; ++c) {
        const Frames alone = soloRender(c);
        for (size_t f = 0; f < routed.size(); ++f) {
            ASSERT_EQ(routed[f][static_cast<size_t>(c) + 1], alone[f][0]) << "channel " << c << " frame " << f;
        }
    }
    // A channel routed to a disabled bus is heard on the main bus.
    const Frames disabled = renderKit([](Engine& e) {
        e.setOutput(3, 3);
        e.setBusEnabled(3, false);
        for (int j = 0; j < 6; ++j)
            if (j != 3) e.setMute(j, true);
    });
    EXPECT_TRUE(silent(disabled, 3));
    EXPECT_EQ(disabled, soloRender(3));
}

TEST(EngineKit, MutedChannelIsSilentAndSoloMutesTheOthers) {
    const Frames withoutThree = renderKit([](Engine& e) { e.setMute(3, true); });
    std::array<Frames, 6> parts;
    for (int c = 0; c < 6; ++c) parts[static_cast<size_t>(c)] = soloRender(c);
    for (size_t f = 0; f < withoutThree.size(); ++f) {
        for (size_t side = 0; side < 2; ++side) {
            int64_t s = 0;
            for (size_t c = 0; c < 6; ++c)
                if (c != 3) s += parts[c][f][0][side];
            ASSERT_EQ(withoutThree[f][0][side], s) << "frame " << f;
        }
    }
    // Solo on channel 2 alone: only channel 2 is heard.
    EXPECT_EQ(renderKit([](Engine& e) { e.setSolo(2, true); }), parts[2]);
    // Muting the soloed channel as well mutes all six.
    const Frames none = renderKit([](Engine& e) {
        e.setSolo(2, true);
        e.setMute(2, true);
    });
    for (int b = 0; b < 7; ++b) EXPECT_TRUE(silent(none, b));
}

TEST(EngineKit, PanMovesEnergyBetweenTheSides) {
    const struct { int pan; bool leftSilent, rightSilent, leftLouder; } cases[] = {
        {0, false, true, true}, {10, false, false, true}, {30, false, false, false}, {40, true, false, false},
    };
    for (const auto& k : cases) {
        const Frames f = soloRender(0, [&](Engine& e) { e.setParam(0, Param::pan, k.pan); });
        const int64_t left = energy(f, 0, 0), right = energy(f, 0, 1);
        EXPECT_EQ(left == 0, k.leftSilent) << "pan " << k.pan;
        EXPECT_EQ(right == 0, k.rightSilent) << "pan " << k.pan;
        EXPECT_EQ(left > right, k.leftLouder) << "pan " << k.pan;
    }
    const Frames centre = soloRender(0, [](Engine& e) { e.setParam(0, Param::pan, 20); });
    for (const auto& fr : centre) ASSERT_EQ(fr[0][0], fr[0][1]);  // no centre attenuation, same word
}

TEST(EngineKit, TwoRendersOfTheSameScriptAreIdentical) {
    const Frames a = renderKit([](Engine&) {});
    const Frames b = renderKit([](Engine&) {});
    ASSERT_EQ(a.size(), b.size());
    for (size_t f = 0; f < a.size(); ++f) ASSERT_EQ(a[f], b[f]) << "frame " << f;
    EXPECT_GT(energy(a, 0, 0), 0);
}

TEST(EngineKit, ChokeWithinTheMuteGroup) {
    // Channel 1 rings; a hit on channel 2 (same group) at velocity 17 chokes its noise
    // and tone, at velocity 16 it does not.
    auto ringOut = [](int velocity) {
        Engine e;
        setUpKit(e);
        e.setParam(1, Param::noise_decay, 50);
        e.setParam(1, Param::tone_decay, 50);
        Engine::BusFrame out{};
        e.noteOn(1, 127);
        for (int f = 0; f < 2000; ++f) e.renderFrame(out);
        e.noteOn(2, velocity);
        int64_t tone = 0;
        for (int f = 0; f < 3000; ++f) {
            e.renderFrame(out);
            if (f >= 2000) tone += std::llabs(static_cast<long long>(e.toneOutput(1)) >> 8);
        }
        return std::pair<int, int64_t>{e.noiseEnvelopeValue(1) >> e.noiseEnvelopeExponent(1), tone};
    };
    const auto unchoked = ringOut(16);
    const auto choked = ringOut(17);
    EXPECT_GT(unchoked.first, 1000);
    EXPECT_LT(choked.first, unchoked.first / 20);
    EXPECT_LT(choked.second, unchoked.second / 20);
}

TEST(EngineKit, ChokePurgesTheChokedChannelsEchoes) {
    Engine e;
    setUpKit(e);
    e.setParam(1, Param::echo_feedback, 25);
    e.setParam(1, Param::echo_amount, 20);
    e.setParam(5, Param::mute_group, 0);
    Engine::BusFrame out{};
    e.noteOn(1, 100);
    e.renderFrame(out);
    EXPECT_TRUE(e.hasPendingEcho());
    e.noteOn(2, 100);  // chokes channel 1; channel 2 itself has feedback 0 (record level 0)
    e.renderFrame(out);
    EXPECT_FALSE(e.hasPendingEcho());
}

TEST(EngineKit, LoneMuteGroupMemberPurgesOtherEchoesButStopsNoSound) {
    Engine e;
    setUpKit(e);
    e.setParam(2, Param::mute_group, 0);  // channel 1 alone in the group
    e.setParam(0, Param::echo_feedback, 25);
    e.setParam(0, Param::echo_amount, 20);
    e.setParam(0, Param::noise_decay, 50);
    Engine::BusFrame out{};
    e.noteOn(0, 100);
    for (int f = 0; f < 300; ++f) e.renderFrame(out);
    EXPECT_TRUE(e.hasPendingEcho());
    const int before = e.noiseEnvelopeValue(0) >> e.noiseEnvelopeExponent(0);
    e.noteOn(1, 16);  // velocity 16: no choke
    e.renderFrame(out);
    EXPECT_TRUE(e.hasPendingEcho());
    e.noteOn(1, 17);
    e.renderFrame(out);
    EXPECT_FALSE(e.hasPendingEcho());
    for (int f = 0; f < 100; ++f) e.renderFrame(out);
    EXPECT_GT(e.noiseEnvelopeValue(0) >> e.noiseEnvelopeExponent(0), before / 2);  // channel 0 rings on
}

namespace {

// Frames (after the hit's frame) at which channel 5's noise envelope starts a new
// rise: each marks an echo start one frame earlier.
std::vector<int> echoRises(Engine& e, int hitFrame, int frames) {
    std::vector<int> rises;
    Engine::BusFrame out{};
    int prev = 0;
    int lastRise = -1000;
    for (int f = 0; f < frames; ++f) {
        if (f == hitFrame) e.noteOn(5, 127);
        e.renderFrame(out);
        const int v = e.noiseEnvelopeValue(5) >> e.noiseEnvelopeExponent(5);
        // The first step of a rise, at least 200 frames after the hit and the last rise.
        if (f > hitFrame + 200 && v > prev + 2000 && f > lastRise + 200) {
            rises.push_back(f - 1 - hitFrame);
            lastRise = f;
        }
        prev = v;
    }
    return rises;
}

}  // namespace

TEST(EngineEcho, FixedCountEchoesFallOnTheTempoGrid) {
    const struct { int feedback; bool sync; int tempo, division; double host; bool hostValid; std::vector<int> starts; } cases[] = {
        // 600 BPM, sync off: 3808.59375 frames; starts at the first frame at or after each due time.
        {21, false, 520, 2, 0.0, false, {3809}},
        {22, false, 520, 2, 0.0, false, {3809, 7618}},
        {23, false, 520, 2, 0.0, false, {3809, 7618, 11426}},
        // Sync on, 1/16 at a host tempo of 150: 3808.59375 frames too.
        {22, true, 90, 8, 150.0, true, {3809, 7618}},
        // Sync on without a valid host tempo: 1/4 of the echo tempo (600 BPM).
        {21, true, 520, 2, 150.0, false, {3809}},
    };
    for (const auto& k : cases) {
        Engine e;
        e.setParam(5, Param::noise_decay, 5);  // short bursts so each start shows
        e.setParam(5, Param::echo_feedback, k.feedback);
        e.setParam(5, Param::echo_amount, 20);
        e.echoSync = k.sync;
        e.setEchoTempo(k.tempo);
        e.setEchoDivision(k.division);
        e.setHostTempo(k.host, k.hostValid);
        const std::vector<int> rises = echoRises(e, 100, 16000);
        EXPECT_EQ(rises, k.starts) << "feedback " << k.feedback;
        EXPECT_EQ(e.hitCount(5), 1u);  // echoes are not counted
        EXPECT_FALSE(e.hasPendingEcho());
    }
}

TEST(EngineEcho, AmountZeroSilencesRepeatsButRecordsAreServed) {
    Engine e;
    e.setParam(5, Param::noise_decay, 5);
    e.setParam(5, Param::echo_feedback, 22);
    e.setParam(5, Param::echo_amount, 0);
    e.echoSync = false;
    e.setEchoTempo(520);
    Engine::BusFrame out{};
    e.noteOn(5, 127);
    e.renderFrame(out);
    EXPECT_TRUE(e.hasPendingEcho());
    EXPECT_TRUE(echoRises(e, -1, 9000).empty());
    EXPECT_FALSE(e.hasPendingEcho());  // both repeats were served silently
}

TEST(EngineEcho, FeedbackCrossingBetweenModesPurgesTheRecords) {
    const struct { int from, to; bool kept; } cases[] = {{22, 25, true}, {22, 20, false}, {10, 21, false}, {10, 15, true}};
    for (const auto& k : cases) {
        Engine e;
        e.setParam(5, Param::echo_feedback, k.from);
        Engine::BusFrame out{};
        e.noteOn(5, 127);
        e.renderFrame(out);
        ASSERT_TRUE(e.hasPendingEcho());
        e.setParam(5, Param::echo_feedback, k.to);
        EXPECT_EQ(e.hasPendingEcho(), k.kept) << k.from << " -> " << k.to;
    }
}

TEST(EngineRender, HitReachesTheBusesOneFrameAfterItStarts) {
    for (int c = 0; c < 6; ++c) {
        Engine e;
        e.setParam(c, Param::click_level, 50);
        Engine::BusFrame out{};
        FrameTaps taps;
        for (int f = 0; f < 5000; ++f) e.renderFrame(out);  // gains glide up from 0
        e.noteOn(c, 127);
        e.renderFrame(out, &taps);  // the hit starts in this frame
        EXPECT_NE(taps.eqOut[static_cast<size_t>(c)], 0) << c;
        EXPECT_EQ(out[0][0], 0) << c;
        EXPECT_EQ(out[0][1], 0) << c;
        e.renderFrame(out, &taps);
        EXPECT_NE(out[0][0], 0) << c;
        EXPECT_NE(out[0][1], 0) << c;
    }
}

TEST(EngineRender, TapsFollowTheChannelChain) {
    Engine e;
    setUpKit(e);
    Engine::BusFrame out{};
    FrameTaps taps;
    e.noteOn(3, 127);
    for (int f = 0; f < 500; ++f) {
        e.renderFrame(out, &taps);
        for (size_t c = 0; c < 6; ++c) {
            ASSERT_EQ(taps.distortionIn[c], taps.toneNoise[c] >> 2);
            ASSERT_GE(taps.channelWord[c], INT32_MIN);
            ASSERT_LE(taps.channelWord[c], INT32_MAX);
        }
    }
}

TEST(EngineRender, LatchedParametersWaitForTheNextHitAndLevelActsAtOnce) {
    auto run = [](const std::function<void(Engine&)>& change) {
        Engine e;
        Engine::BusFrame out{};
        Frames frames;
        for (int f = 0; f < 12000; ++f) {
            if (f == 100 || f == 8000) e.noteOn(0, 120);
            if (f == 2000) change(e);
            e.renderFrame(out);
            frames.push_back(out);
        }
        return frames;
    };
    const Frames base = run([](Engine&) {});
    const Frames decay = run([](Engine& e) { e.setParam(0, Param::tone_decay, 5); });
    const Frames level = run([](Engine& e) { e.setParam(0, Param::level, 20); });
    const Frames sameWave = run([](Engine& e) { e.setParam(0, Param::tone_wave, e.params(0)[Param::tone_wave]); });
    for (int f = 0; f <= 8000; ++f) ASSERT_EQ(decay[static_cast<size_t>(f)], base[static_cast<size_t>(f)]) << f;
    bool differs = false;
    for (int f = 8001; f < 12000 && !differs; ++f) differs = decay[static_cast<size_t>(f)] != base[static_cast<size_t>(f)];
    EXPECT_TRUE(differs);
    for (int f = 0; f <= 2000; ++f) ASSERT_EQ(level[static_cast<size_t>(f)], base[static_cast<size_t>(f)]) << f;
    differs = false;
    for (int f = 2001; f < 2100 && !differs; ++f) differs = level[static_cast<size_t>(f)] != base[static_cast<size_t>(f)];
    EXPECT_TRUE(differs);
    EXPECT_EQ(sameWave, base);  // setting the wave it already has starts no switch
}

TEST(EngineRender, ChromaticNoteOffsetsThePitch) {
    // A chromatic hit at note 72 sounds like the channel at pitch + 24; note 60 like a plain hit.
    const struct { int note, pitchShift; } cases[] = {{72, 24}, {60, 0}, {54, -12}};
    for (const auto& k : cases) {
        Engine chromatic, plain;
        chromatic.setChromatic(2, true);
        chromatic.setChromaticChannel(2, 10);
        plain.setParam(2, Param::tone_pitch, plain.params(2)[Param::tone_pitch] + k.pitchShift);
        plain.finishWaveSwitches();
        Engine::BusFrame a{}, b{};
        chromatic.noteOnNote(k.note, 100, 10);
        plain.noteOn(2, 100);
        for (int f = 0; f < 3000; ++f) {
            chromatic.renderFrame(a);
            plain.renderFrame(b);
            ASSERT_EQ(a, b) << "note " << k.note << " frame " << f;
        }
        EXPECT_EQ(chromatic.hitCount(2), 1u);
        for (int c : {0, 1, 3, 4, 5}) EXPECT_EQ(chromatic.hitCount(c), 0u);
    }
}

TEST(EngineRender, NothingAllocatesWhileRendering) {
    Engine e;
    setUpKit(e);
    for (int c = 0; c < 6; ++c) {
        e.setParam(c, Param::echo_feedback, 29);  // nine repeats each
        e.setParam(c, Param::echo_amount, 15);
    }
    e.echoSync = true;
    e.setHostTempo(240.0, true);
    e.setEchoDivision(10);  // 1/32: short intervals, many echo starts
    Engine::BusFrame out{};
    FrameTaps taps;
    tavo::test::ScopedAllocationCounter counter;
    for (int f = 0; f < 60000; ++f) {
        if (f % 7 == 0) e.noteOn(f % 6, 20 + f % 100);
        if (f % 1000 == 0)
            for (int i = 0; i < 300; ++i) e.trigger(i % 6, 100, 0);  // overfills the queue and the echo store
        if (f % 5000 == 0) e.setParam(f % 6, Param::tone_wave, (f / 5000) % 40);
        if (f % 3000 == 0) e.noteOnNote(36 + f % 6, 90, 1);
        e.renderFrame(out, (f & 1) != 0 ? &taps : nullptr);
    }
    EXPECT_TRUE(e.hasPendingEcho());
    EXPECT_EQ(counter.allocations(), 0u);
    EXPECT_EQ(counter.frees(), 0u);
}

TEST(EngineRender, SettingTheWaveASwitchIsHeadingToDoesNotRestartIt) {
    auto run = [](bool twice) {
        Engine e;
        Engine::BusFrame out{};
        Frames frames;
        for (int f = 0; f < 6000; ++f) {
            if (f == 100 || f == 4000) e.noteOn(0, 110);  // no hit while the switch runs
            if (f == 2000) e.setParam(0, Param::tone_wave, 10);
            if (twice && f == 2500) e.setParam(0, Param::tone_wave, 10);
            e.renderFrame(out);
            frames.push_back(out);
        }
        return frames;
    };
    EXPECT_EQ(run(true), run(false));
}
