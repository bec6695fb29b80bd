#include "engine/EngineBridge.h"

#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace tavo;

namespace {

// Every word of every bus of n frames, with the given hits played first.
std::vector<int> render(Engine& engine, int frames, const std::function<void(Engine&, int)>& hits = {}) {
    std::vector<int> words;
    words.reserve(static_cast<size_t>(frames) * 14);
    Engine::BusFrame out{};
    for (int f = 0; f < frames; ++f) {
        if (hits) hits(engine, f);
        engine.renderFrame(out, nullptr);
        for (const auto& bus : out) words.insert(words.end(), bus.begin(), bus.end());
    }
    return words;
}

// Hits on every channel, by direct hit and by MIDI note, spread over the render.
void kitHits(Engine& e, int frame) {
    if (frame == 0) e.noteOn(0, 127);
    if (frame == 10) e.noteOnNote(37, 100, 1);
    if (frame == 300) e.noteOnNote(38, 90, 2);
    if (frame == 700) e.noteOn(3, 64);
    if (frame == 1500) e.noteOnNote(72, 110, 5);  // chromatic channel 4 on MIDI channel 5
    if (frame == 2100) e.noteOn(5, 16);
    if (frame == 4000) e.noteOn(2, 127);
}

// A kit of settings that touches every stored field.
void storeKit(EngineBridge& b) {
    const int waves[6] = {0, 7, 13, 22, 31, 39};
    for (size_t c = 0; c < 6; ++c) {
        ChannelParams& p = b.params[c];
        p[Param::tone_wave] = waves[c];
        p[Param::tone_decay] = 10 + 7 * static_cast<int>(c);
        p[Param::tone_pitch] = 60 + 25 * static_cast<int>(c);
        p[Param::noise_filter_type] = static_cast<int>(c);
        p[Param::noise_decay] = 5 + 4 * static_cast<int>(c);
        p[Param::mix] = 5 * static_cast<int>(c) + 3;
        p[Param::click_level] = 3 * static_cast<int>(c);
        p[Param::click_type] = 5 * static_cast<int>(c);
        p[Param::dist_amount] = 8 * static_cast<int>(c);
        p[Param::dist_type] = static_cast<int>(c % 3);
        p[Param::eq_gain] = 10 + 6 * static_cast<int>(c);
        p[Param::echo_feedback] = c == 1 ? 23 : 14;
        p[Param::echo_amount] = 15;
        p[Param::pan] = 6 * static_cast<int>(c);
        p[Param::mute_group] = c % 2 == 0 ? 1 : 0;
    }
    b.params[5][Param::tone_pitch] = 999;  // stored unclamped; the engine clamps
    b.masterLevel = 100;
    b.noiseIndependent = true;
    b.echoSync = false;
    b.echoTempo = 150;
    b.echoDivision = 5;
    b.hostTempo = 133.0;
    b.hostTempoValid = true;
    b.mute = {false, false, false, false, false, true};
    b.solo = {false, false, false, false, false, false};
    b.output = {0, 1, 3, 0, 6, 2};
    b.busEnabled = {true, true, true, false, true, true, true};
    b.midiChannel = 2;
    b.midiNote = {36, 37, 38, 38, 40, 41};
    b.velocityCurve = {0, 1, 2, 3, 4, 5};
    b.chromatic = {false, false, false, false, true, false};
    b.chromaticChannel = {1, 2, 3, 4, 5, 6};
}

// The same settings sent to a live engine the way the processor sends them.
void sendKit(const EngineBridge& b, Engine& e) {
    for (int c = 0; c < 6; ++c)
        for (int p = 0; p < kNumParams; ++p) e.setParam(c, static_cast<Param>(p), b.params[static_cast<size_t>(c)][p]);
    for (int c = 0; c < 6; ++c) {
        const size_t i = static_cast<size_t>(c);
        e.setMute(c, b.mute[i]);
        e.setSolo(c, b.solo[i]);
        e.setMidiNote(c, b.midiNote[i]);
        e.setVelocityCurve(c, b.velocityCurve[i]);
        e.setChromatic(c, b.chromatic[i]);
        e.setChromaticChannel(c, b.chromaticChannel[i]);
        e.setOutput(c, b.output[i]);
    }
    e.setMidiChannel(b.midiChannel);
    for (int bus = 1; bus <= 6; ++bus) e.setBusEnabled(bus, b.busEnabled[static_cast<size_t>(bus)]);
    e.setMasterLevel(b.masterLevel);
    e.noiseIndependent = b.noiseIndependent;
    e.echoSync = b.echoSync;
    e.setEchoTempo(b.echoTempo);
    e.setEchoDivision(b.echoDivision);
    e.setHostTempo(b.hostTempo, b.hostTempoValid);
    e.finishWaveSwitches();
}

constexpr int kFrames = 12000;

}  // namespace

TEST(EngineBridge, DefaultsMatchTheEngine) {
    EngineBridge bridge;
    ASSERT_NE(bridge.engine, nullptr);
    EXPECT_EQ(bridge.masterLevel, 127);
    EXPECT_FALSE(bridge.noiseIndependent);
    EXPECT_TRUE(bridge.echoSync);
    EXPECT_EQ(bridge.echoTempo, 90);
    EXPECT_EQ(bridge.echoDivision, 2);
    EXPECT_EQ(bridge.hostTempo, 120.0);
    EXPECT_FALSE(bridge.hostTempoValid);
    for (size_t c = 0; c < 6; ++c) {
        EXPECT_EQ(bridge.params[c], ChannelParams());
        EXPECT_FALSE(bridge.mute[c]);
        EXPECT_FALSE(bridge.solo[c]);
        EXPECT_EQ(bridge.output[c], 0);
        EXPECT_EQ(bridge.midiNote[c], 36 + static_cast<int>(c));
        EXPECT_EQ(bridge.velocityCurve[c], 0);
        EXPECT_FALSE(bridge.chromatic[c]);
        EXPECT_EQ(bridge.chromaticChannel[c], 1 + static_cast<int>(c));
        EXPECT_EQ(bridge.played[c], 0u);
    }
    for (size_t bus = 1; bus < 7; ++bus) EXPECT_TRUE(bridge.busEnabled[bus]);
    EXPECT_EQ(bridge.midiChannel, 0);

    Engine fresh;
    EXPECT_EQ(render(*bridge.engine, kFrames, kitHits), render(fresh, kFrames, kitHits));
}

TEST(EngineBridge, ResetRebuildsTheStateTheOldEngineHad) {
    // Live: the settings reach a running engine one by one and the stored copies
    // are kept in step. Rebuilt: only the stored copies, then reset.
    EngineBridge live;
    storeKit(live);
    sendKit(live, *live.engine);

    EngineBridge rebuilt;
    storeKit(rebuilt);
    rebuilt.reset();
    ASSERT_NE(rebuilt.engine, nullptr);

    EXPECT_EQ(render(*rebuilt.engine, kFrames, kitHits), render(*live.engine, kFrames, kitHits));
    for (int c = 0; c < 6; ++c) EXPECT_EQ(rebuilt.engine->params(c), live.engine->params(c)) << c;
}

TEST(EngineBridge, ResetDropsHitsVoicesAndCounters) {
    EngineBridge bridge;
    storeKit(bridge);
    bridge.reset();
    for (int c = 0; c < 6; ++c) bridge.engine->noteOn(c, 127);
    render(*bridge.engine, 500);
    bridge.engine->noteOn(0, 100);  // still pending when the engine is replaced
    bridge.played = {3, 1, 0, 0, 0, 9};
    bridge.reset();
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(bridge.engine->hitCount(c), 0u) << c;
        EXPECT_EQ(bridge.played[static_cast<size_t>(c)], 0u) << c;
    }
    EXPECT_EQ(bridge.engine->frameCount(), 0u);
    EXPECT_FALSE(bridge.engine->hasPendingEcho());

    const std::vector<int> words = render(*bridge.engine, kFrames);
    EXPECT_EQ(words, std::vector<int>(words.size(), 0));
}

TEST(EngineBridge, AStoredWaveSoundsFromTheFirstFrame) {
    for (int wave : {0, 5, 12, 20, 33, 39}) {
        EngineBridge bridge;
        bridge.params[0][Param::tone_wave] = wave;
        bridge.reset();

        Engine direct;  // the wave in place at once, as a finished switch leaves it
        direct.setParam(0, Param::tone_wave, wave);
        direct.finishWaveSwitches();

        auto hit = [](Engine& e, int f) { if (f == 0) e.noteOn(0, 127); };
        EXPECT_EQ(render(*bridge.engine, 4000, hit), render(direct, 4000, hit)) << wave;
    }
}

// Hits that reach every channel of storeKit with the MIDI setup of the test below:
// channel 0 echoes, channels 1 to 3 by MIDI channel 2, channel 4 chromatic on MIDI
// channel 9, and one note on a MIDI channel the engine does not listen to.
void routedHits(Engine& e, int frame) {
    if (frame == 0) e.noteOn(0, 127);
    if (frame == 10) e.noteOnNote(37, 100, 2);
    if (frame == 300) e.noteOnNote(38, 90, 2);
    if (frame == 1500) e.noteOnNote(72, 110, 9);
    if (frame == 1600) e.noteOnNote(40, 110, 9);  // chromatic channel 4 takes it; no other channel does
    if (frame == 2100) e.noteOn(5, 16);
    if (frame == 2500) e.noteOnNote(36, 120, 5);  // filtered out: the engine listens to MIDI channel 2
}

TEST(EngineBridge, ResetMatchesALiveEngineWhateverTheOrderAndDetoursOfItsSettings) {
    // The owner sends settings in whatever order they change, often through other
    // values first; the rebuilt engine must still render what the live one renders.
    // Three echo timings: the echo tempo alone, a division of the host tempo, a
    // division of the echo tempo; the last with channels 0 and 4 soloed.
    struct Timing { bool sync; int tempo, division; double hostTempo; bool hostValid, solo; };
    const Timing timings[] = {{false, 520, 5, 133.0, true, false},
                              {true, 90, 8, 200.0, true, false},
                              {true, 400, 6, 60.0, false, true}};
    enum Order { kReverse, kDetours, kWaveDetours };
    for (const Timing& timing : timings) {
        EngineBridge stored;
        storeKit(stored);
        stored.solo = {timing.solo, false, false, false, timing.solo, false};
        stored.mute = {false, false, false, false, false, true};
        stored.params[0][Param::echo_feedback] = 22;
        stored.params[0][Param::echo_amount] = 20;
        stored.echoSync = timing.sync;
        stored.echoTempo = timing.tempo;
        stored.echoDivision = timing.division;
        stored.hostTempo = timing.hostTempo;
        stored.hostTempoValid = timing.hostValid;
        stored.chromaticChannel = {3, 2, 1, 16, 9, 9};
        stored.reset();
        for (Order order : {kReverse, kDetours, kWaveDetours}) {
            Engine live;
            if (order == kReverse) {
                // Kit-wide values first, channels and parameters last to first.
                live.setHostTempo(stored.hostTempo, stored.hostTempoValid);
                live.setEchoDivision(stored.echoDivision);
                live.setEchoTempo(stored.echoTempo);
                live.echoSync = stored.echoSync;
                live.noiseIndependent = stored.noiseIndependent;
                live.setMasterLevel(stored.masterLevel);
                live.setMidiChannel(stored.midiChannel);
                for (int bus = 6; bus >= 1; --bus) live.setBusEnabled(bus, stored.busEnabled[static_cast<size_t>(bus)]);
                for (int c = 5; c >= 0; --c) {
                    const size_t i = static_cast<size_t>(c);
                    live.setChromaticChannel(c, stored.chromaticChannel[i]);
                    live.setChromatic(c, stored.chromatic[i]);
                    live.setSolo(c, stored.solo[i]);
                    live.setMute(c, stored.mute[i]);
                    live.setOutput(c, stored.output[i]);
                    live.setVelocityCurve(c, stored.velocityCurve[i]);
                    live.setMidiNote(c, stored.midiNote[i]);
                    for (int p = kNumParams - 1; p >= 0; --p)
                        live.setParam(c, static_cast<Param>(p), stored.params[i][p]);
                }
            } else {
                sendKit(stored, live);
                live.setMidiChannel(stored.midiChannel);
                for (int c = 0; c < 6; ++c) live.setChromaticChannel(c, stored.chromaticChannel[static_cast<size_t>(c)]);
                // Then every value away and back again: each parameter through its
                // maximum and its minimum, the flags through their opposite.
                for (int c = 0; c < 6; ++c) {
                    const size_t i = static_cast<size_t>(c);
                    for (int p = 0; p < kNumParams; ++p) {
                        const Param param = static_cast<Param>(p);
                        if (order == kWaveDetours && param != Param::tone_wave) continue;
                        live.setParam(c, param, paramInfo(param).max);
                        if (order == kWaveDetours) live.finishWaveSwitches();
                        live.setParam(c, param, 0);
                        if (order == kWaveDetours) live.finishWaveSwitches();
                        live.setParam(c, param, stored.params[i][p]);
                    }
                    live.setSolo(c, !stored.solo[i]);
                    live.setSolo(c, stored.solo[i]);
                    live.setMute(c, !stored.mute[i]);
                    live.setMute(c, stored.mute[i]);
                }
                live.setMasterLevel(0);
                live.setMasterLevel(stored.masterLevel);
                live.setHostTempo(60.0, !stored.hostTempoValid);
                live.setHostTempo(stored.hostTempo, stored.hostTempoValid);
            }
            live.finishWaveSwitches();
            SCOPED_TRACE(testing::Message() << "tempo " << timing.tempo << " order " << order);
            for (int c = 0; c < 6; ++c) ASSERT_EQ(live.params(c), stored.engine->params(c)) << c;
            const std::vector<int> words = render(live, 20000, routedHits);
            EXPECT_TRUE(live.hasPendingEcho());  // channel 0 is still echoing
            EXPECT_EQ(words, render(*stored.engine, 20000, routedHits));
            stored.reset();
        }
    }
}

TEST(EngineBridge, ARebuiltEngineRendersWithoutAllocating) {
    EngineBridge bridge;
    storeKit(bridge);
    bridge.reset();
    Engine& engine = *bridge.engine;
    Engine::BusFrame out{};
    tavo::test::ScopedAllocationCounter counter;
    for (int f = 0; f < kFrames; ++f) {
        kitHits(engine, f);
        engine.renderFrame(out, nullptr);
    }
    EXPECT_EQ(counter.allocations(), 0u);
    EXPECT_EQ(counter.frees(), 0u);
}
