// Loading kits and channels into the processor, and reading the current kit back.

#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using tavo::Param;

// Counts the host's parameter notifications and display updates.
struct HostCounter : juce::AudioProcessorListener {
    int parameterChanges = 0;
    int displayUpdates = 0;
    // Stays true only while each update reports a change of non-parameter state and nothing else.
    // It is also true when no update came, so the tests check the count beside it.
    bool onlyNonParameter = true;
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override { ++parameterChanges; }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details) override {
        ++displayUpdates;
        onlyNonParameter = onlyNonParameter && details.nonParameterStateChanged && !details.latencyChanged &&
                           !details.parameterInfoChanged && !details.programChanged;
    }
};

// A kit whose every value differs from the defaults (within range).
Kit sampleKit(int seed) {
    Kit kit;
    kit.name = "KIT " + juce::String(seed);
    for (int c = 0; c < 6; ++c) {
        for (int p = 0; p < tavo::kNumParams; ++p) {
            const auto& row = tavo::paramTable()[p];
            kit.channels[static_cast<size_t>(c)][p] = (row.def + 1 + c + seed) % (row.max + 1);
        }
        // Velocity curves run from 0 to 5.
        kit.velocityCurve[static_cast<size_t>(c)] = (c + seed) % 6;
        kit.channelNames[static_cast<size_t>(c)] = "ch" + juce::String(c + 1) + "-" + juce::String(seed);
    }
    // A tempo step as used by the echo_tempo parameter, not a BPM figure.
    kit.echoTempo = 100 + seed;
    return kit;
}

// The kit as currentKit reports it after loading: echo_bpm at its default.
Kit asLoaded(Kit kit) {
    for (auto& ch : kit.channels)
        ch[Param::echo_bpm] = 90;
    return kit;
}

// Reads the parameter's current value as a whole number, undoing the 0 to 1 scale.
int valueOf(PluginProcessor& p, const juce::String& id) {
    auto* prm = p.parameters.getParameter(id);
    return juce::roundToInt(prm->convertFrom0to1(prm->getValue()));
}

TEST(Loading, KitReachesParametersCurvesNamesAndTempo) {
    PluginProcessor p;
    HostCounter host;
    p.addListener(&host);
    const Kit kit = sampleKit(3);
    const int before = p.sequence.load();
    p.loadKit(kit);
    // One load moves the counter by exactly 2, however many parameters it writes.
    EXPECT_EQ(p.sequence.load(), before + 2);
    EXPECT_EQ(p.currentKit(), asLoaded(kit));
    EXPECT_EQ(p.loadedKit, p.currentKit());
    EXPECT_EQ(p.kitName, "KIT 3");
    EXPECT_EQ(valueOf(p, "c2_tone_pitch"), kit.channels[1][Param::tone_pitch]);
    EXPECT_EQ(valueOf(p, "echo_tempo"), 103);
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(p.velocityCurve[c].load(), kit.velocityCurve[static_cast<size_t>(c)]);
    // The host gets a single display update for the whole load, not one for each value.
    EXPECT_EQ(host.displayUpdates, 1);
    EXPECT_TRUE(host.onlyNonParameter);
    // A lower bound, because parameters that already hold the new value aren't reported: for
    // channel 1 and seed 3, mute_group becomes (0 + 1 + 0 + 3) % 2 = 0, its default.
    EXPECT_GT(host.parameterChanges, 6 * 30);
    // The counter is destroyed before the processor, so it must be unregistered first or the
    // processor keeps a dangling pointer.
    p.removeListener(&host);
}

TEST(Loading, ReloadingTheCurrentKitWritesNoParameter) {
    PluginProcessor p;
    // Loaded before the listener is added, so only the second load is counted.
    p.loadKit(sampleKit(1));
    HostCounter host;
    p.addListener(&host);
    const int before = p.sequence.load();
    // The values are equal, so no parameter is written, yet the load still counts: the sequence
    // advances and the display is refreshed.
    p.loadKit(p.currentKit());
    EXPECT_EQ(host.parameterChanges, 0);
    EXPECT_EQ(host.displayUpdates, 1);
    EXPECT_EQ(p.sequence.load(), before + 2);
    p.removeListener(&host);
}

// A kit carries no master level, mute, solo or echo division, so values set beforehand must
// survive. The preset fields are left to the caller as well.
TEST(Loading, KitLeavesOtherKitWideValuesMuteAndSoloAlone) {
    PluginProcessor p;
    tavo::test::setValue(p, "master_level", 64);
    tavo::test::setValue(p, "c2_mute", 1);
    tavo::test::setValue(p, "c3_solo", 1);
    tavo::test::setValue(p, "echo_division", 5);
    p.presetBank = 100;
    p.presetIndex = 4;
    p.loadKit(sampleKit(2));
    EXPECT_EQ(valueOf(p, "master_level"), 64);
    EXPECT_EQ(valueOf(p, "c2_mute"), 1);
    EXPECT_EQ(valueOf(p, "c3_solo"), 1);
    EXPECT_EQ(valueOf(p, "echo_division"), 5);
    EXPECT_EQ(p.presetBank, 100);
    EXPECT_EQ(p.presetIndex, 4);
}

TEST(Loading, OutOfRangeValuesAreLimited) {
    PluginProcessor p;
    Kit kit;
    kit.channels[0][Param::tone_pitch] = 300;
    kit.channels[1][Param::level] = -7;
    kit.velocityCurve[0] = 9;
    kit.velocityCurve[1] = -1;
    kit.echoTempo = 9999;
    // The tab is dropped and the outer spaces trimmed before the cut at 16 characters; cutting
    // first would let the two leading spaces use up part of that length.
    kit.channelNames[2] = juce::String("  a\tvery long channel name  ");
    p.loadKit(kit);
    EXPECT_EQ(valueOf(p, "c1_tone_pitch"), 255);
    EXPECT_EQ(valueOf(p, "c2_level"), 0);
    EXPECT_EQ(p.velocityCurve[0].load(), 5);
    EXPECT_EQ(p.velocityCurve[1].load(), 0);
    EXPECT_EQ(valueOf(p, "echo_tempo"), 570);
    EXPECT_EQ(p.channelNames[2], "avery long chann");

    tavo::ChannelParams ch;
    // Loading a single channel limits the velocity curve to 0 to 5 just as a kit does.
    p.loadChannel(3, ch, 9, false, std::nullopt);
    EXPECT_EQ(p.velocityCurve[3].load(), 5);
    p.loadChannel(3, ch, -1, false, std::nullopt);
    EXPECT_EQ(p.velocityCurve[3].load(), 0);
}

// An empty name in a kit replaces the old one, unlike std::nullopt when a single channel is
// loaded, which keeps it.
TEST(Loading, KitClearsNamesItLeavesEmpty) {
    PluginProcessor p;
    p.loadKit(sampleKit(1));
    Kit kit = sampleKit(2);
    kit.channelNames[4] = {};
    p.loadKit(kit);
    EXPECT_TRUE(p.channelNames[4].isEmpty());
    EXPECT_EQ(p.channelNames[3], "ch4-2");
}

TEST(Loading, ChannelLoadsOneChannelOnly) {
    PluginProcessor p;
    p.loadKit(sampleKit(1));
    p.presetBank = 0;
    // Taken after the first load, so it serves both as the reference for the five untouched
    // channels and as the expected loadedKit.
    const Kit before = p.currentKit();
    const tavo::ChannelParams params = sampleKit(7).channels[0];
    HostCounter host;
    p.addListener(&host);
    const int seq = p.sequence.load();
    p.loadChannel(2, params, 4, true, juce::String("Snare"));
    EXPECT_EQ(p.sequence.load(), seq + 2);
    EXPECT_EQ(host.displayUpdates, 1);
    EXPECT_TRUE(host.onlyNonParameter);
    const Kit after = p.currentKit();
    for (size_t c = 0; c < 6; ++c) {
        if (c == 2)
            continue;
        EXPECT_EQ(after.channels[c], before.channels[c]);
        EXPECT_EQ(after.channelNames[c], before.channelNames[c]);
        EXPECT_EQ(after.velocityCurve[c], before.velocityCurve[c]);
    }
    tavo::ChannelParams expected = params;
    expected[Param::echo_bpm] = 90;
    EXPECT_EQ(after.channels[2], expected);
    EXPECT_EQ(after.velocityCurve[2], 4);
    EXPECT_EQ(after.channelNames[2], "Snare");
    EXPECT_EQ(after.echoTempo, before.echoTempo);
    // Kit name, loaded kit and preset fields are the caller's.
    EXPECT_EQ(p.kitName, "KIT 1");
    // loadedKit still describes the last whole kit even though currentKit now differs from it in
    // one channel.
    EXPECT_EQ(p.loadedKit, before);
    EXPECT_EQ(p.presetBank, 0);
    p.removeListener(&host);
}

TEST(Loading, ChannelNameCases) {
    PluginProcessor p;
    tavo::ChannelParams ch;
    p.loadChannel(0, ch, 0, false, juce::String("Kick"));
    // No name given means keep the present one; an empty string, as below, clears it.
    p.loadChannel(0, ch, 0, false, std::nullopt);
    EXPECT_EQ(p.channelNames[0], "Kick");
    p.loadChannel(0, ch, 0, false, juce::String());
    EXPECT_TRUE(p.channelNames[0].isEmpty());
    p.loadChannel(0, ch, 0, false, juce::String("12345678901234567890"));
    EXPECT_EQ(p.channelNames[0], "1234567890123456");
}

TEST(Loading, ChannelOutsideTheKitChangesNothing) {
    PluginProcessor p;
    HostCounter host;
    p.addListener(&host);
    const Kit before = p.currentKit();
    for (int channel : {-1, 6, 100}) {
        p.loadChannel(channel, sampleKit(1).channels[0], 3, false, juce::String("X"));
        // Valid channels are 0 to 5. Others return before the counter moves, so it keeps its
        // starting value of 0.
        EXPECT_EQ(p.sequence.load(), 0);
    }
    EXPECT_EQ(p.currentKit(), before);
    EXPECT_EQ(host.parameterChanges + host.displayUpdates, 0);
    p.removeListener(&host);
}

// The audio thread must never apply half a kit: blocks rendered on another
// thread while kits load alternately always hold one kit whole, host values,
// velocity curves and echo tempo alike.
TEST(Loading, AudioThreadNeverSeesAMixedKit) {
    PluginProcessor p;
    // Passed through asLoaded so that the comparison in the audio thread sees echo_bpm at 90 on
    // both sides.
    const Kit kits[2] = {asLoaded(sampleKit(1)), asLoaded(sampleKit(2))};
    p.loadKit(kits[0]);
    tavo::test::prepare(p, 44100.0, 64);
    tavo::test::runBlock(p, 64);  // the engine holds kit 0 before the loads begin

    std::atomic<bool> stop{false};
    std::atomic<int> mixed{0};
    std::atomic<int> seen[2] = {0, 0};
    std::atomic<int> blocks{0};
    std::thread audio([&] {
        juce::AudioBuffer<float> buffer(2, 64);
        juce::MidiBuffer midi;
        while (!stop.load()) {
            // The bridge is examined on the thread that has just run the block, so these reads
            // need no locking.
            p.processBlock(buffer, midi);
            // Which kit does the engine hold now? Every value must agree.
            int which = -1;
            for (int k = 0; k < 2 && which < 0; ++k) {
                bool all = p.bridge.echoTempo == kits[k].echoTempo;
                for (size_t c = 0; c < 6 && all; ++c) {
                    // A copy is adjusted because echo_bpm may differ in the engine and doesn't
                    // tell the kits apart.
                    tavo::ChannelParams applied = p.bridge.params[c];
                    applied[Param::echo_bpm] = 90;
                    all = applied == kits[k].channels[c] && p.bridge.velocityCurve[c] == kits[k].velocityCurve[c];
                }
                if (all)
                    which = k;
            }
            if (which < 0)
                mixed.fetch_add(1);
            else
                seen[which].fetch_add(1);
            blocks.fetch_add(1);
        }
    });
    // Rounds of rapid loads (racing the blocks), each ending on one kit; then the
    // audio thread is given two blocks, so both kits are surely applied often.
    for (int round = 0; round < 60; ++round) {
        // A burst makes between 2 and 8 loads, since i runs down to 0. The last one is kits[round
        // % 2], so 30 of the 60 rounds end on each kit.
        const int burst = 1 + round % 7;
        for (int i = burst; i >= 0; --i)
            p.loadKit(kits[(round + i) % 2]);
        // The next block to finish may have begun before the last load; the one after it surely
        // starts later and must take that kit.
        const int target = blocks.load() + 2;
        // The time limit keeps a stalled audio thread from hanging the test.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (blocks.load() < target && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
    }
    stop.store(true);
    audio.join();
    EXPECT_EQ(mixed.load(), 0);
    // One sighting for each round that ended on the kit is the minimum.
    EXPECT_GE(seen[0].load(), 30);
    EXPECT_GE(seen[1].load(), 30);
}

}  // namespace
