// Construction, host-facing answers, bus layouts and preparation of the processor.

#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

namespace {

using tavo::test::enableOutputs;
using tavo::test::prepare;
using tavo::test::runBlock;

// Drives a PluginProcessor without a host: what it answers when asked, its state right after
// construction, which bus layouts it takes and what preparing it resets or keeps. Each test builds
// its own processor, so nothing passes from one test to the next. The tests read and write the
// processor's members directly and use the support helpers where a sample rate, a block of audio
// or another layout is needed.
TEST(Processor, FixedAnswers) {
    PluginProcessor p;
    EXPECT_EQ(p.getName(), "Tavo Vivor");
    EXPECT_EQ(p.getTailLengthSeconds(), 12.0);
    EXPECT_TRUE(p.acceptsMidi());
    EXPECT_FALSE(p.producesMidi());
    EXPECT_FALSE(p.isMidiEffect());
    EXPECT_TRUE(p.hasEditor());
    EXPECT_EQ(p.getNumPrograms(), 1);
    EXPECT_EQ(p.getCurrentProgram(), 0);
    EXPECT_EQ(p.getProgramName(0), "Current kit");
    EXPECT_EQ(p.getProgramName(7), "Current kit");
    // With one program reported, selecting index 3 must have no effect.
    p.setCurrentProgram(3);
    EXPECT_EQ(p.getCurrentProgram(), 0);
    EXPECT_EQ(PluginProcessor::kRandomKitName, "RANDOM KIT");
    EXPECT_EQ(p.parameters.state.getType().toString(), "TavoVivor");
}

TEST(Processor, FreshState) {
    PluginProcessor p;
    EXPECT_EQ(p.kitName, "INIT");
    for (const auto& name : p.channelNames) EXPECT_TRUE(name.isEmpty());
    EXPECT_EQ(p.presetBank, -1);
    EXPECT_EQ(p.presetIndex, -1);
    EXPECT_FALSE(p.presetRandom);
    EXPECT_EQ(p.page, 0);
    EXPECT_EQ(p.midiChannel.load(), 0);
    EXPECT_EQ(p.learnChannel.load(), -1);
    EXPECT_EQ(p.sequence.load(), 0);
    // Only the note and the chromatic channel depend on the channel: notes run from 36 to 41,
    // chromatic channels from 1 to 6.
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(p.midiNote[c].load(), 36 + c);
        EXPECT_EQ(p.velocityCurve[c].load(), 0);
        EXPECT_EQ(p.chromatic[c].load(), 0);
        EXPECT_EQ(p.chromaticChannel[c].load(), c + 1);
        EXPECT_EQ(p.output[c].load(), 0);
        // -1 is no MIDI note, so it marks a channel whose note has not been applied yet; after a
        // prepare and a block a later test finds 36 here.
        EXPECT_EQ(p.appliedMidiNote[c], -1);
        EXPECT_FALSE(p.busEnabled[c].load());
    }
    EXPECT_EQ(p.appliedValues, std::vector<int>(215, -1));
    EXPECT_NE(p.echoTempoParam, nullptr);
    EXPECT_EQ(p.echoTempoParam->getParameterID(), "echo_tempo");
    // Comparing two truth values demands a null pointer at parameter 12 and a non-null one at each
    // other index.
    for (int c = 0; c < 6; ++c)
        for (int i = 0; i < tavo::kNumParams; ++i) EXPECT_EQ(p.soundParams[c][i] == nullptr, i == 12);
    // Ids count channels from 1 and arrays from 0, so index 2 belongs to c3.
    EXPECT_EQ(p.soundParams[2][25]->getParameterID(), "c3_tone_pitch");
    // These compare addresses, not values: the display must read the very atomics that the
    // parameter tree updates.
    EXPECT_EQ(p.displaySources[3].distType, p.parameters.getRawParameterValue("c4_dist_type"));
    EXPECT_EQ(p.displaySources[0].filterType, p.parameters.getRawParameterValue("c1_noise_filter_type"));
    EXPECT_EQ(p.displaySources[5].noiseEnvMode, p.parameters.getRawParameterValue("c6_noise_atk_mode"));
}

TEST(Processor, Buses) {
    PluginProcessor p;
    // Asserted because getBus returns null for a missing bus, and the lines below dereference it.
    ASSERT_EQ(p.getBusCount(false), 7);
    EXPECT_EQ(p.getBusCount(true), 0);
    EXPECT_EQ(p.getBus(false, 0)->getName(), "Main");
    EXPECT_TRUE(p.getBus(false, 0)->isEnabled());
    EXPECT_EQ(p.getBus(false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    for (int b = 1; b <= 6; ++b) {
        EXPECT_EQ(p.getBus(false, b)->getName(), "Out " + juce::String(b));
        EXPECT_FALSE(p.getBus(false, b)->isEnabled());
        EXPECT_EQ(p.getBus(false, b)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    }
}

TEST(Processor, BusLayoutsAccepted) {
    PluginProcessor p;
    using Set = juce::AudioChannelSet;
    // Bus 0 is the main output and the separate outputs follow in order. Buses left out of the
    // lists are absent, which is not the same as disabled.
    auto layout = [](Set main, std::vector<Set> outs, std::vector<Set> ins) {
        juce::AudioProcessor::BusesLayout l;
        l.outputBuses.add(main);
        for (auto& s : outs) l.outputBuses.add(s);
        for (auto& s : ins) l.inputBuses.add(s);
        return l;
    };
    const auto off = Set::disabled();
    const auto st = Set::stereo();
    struct Case {
        const char* what;
        juce::AudioProcessor::BusesLayout layout;
        bool accepted;
    };
    const Case cases[] = {
        {"main stereo only", layout(st, {}, {}), true},
        {"separate outputs off", layout(st, {off, off, off, off, off, off}, {}), true},
        {"all separate outputs stereo", layout(st, {st, st, st, st, st, st}, {}), true},
        {"outputs 1 and 3 stereo", layout(st, {st, off, st, off, off, off}, {}), true},
        {"disabled input", layout(st, {}, {off}), true},
        {"mono main", layout(Set::mono(), {}, {}), false},
        {"disabled main", layout(off, {}, {}), false},
        {"5.1 main", layout(Set::create5point1(), {}, {}), false},
        {"mono separate output", layout(st, {st, Set::mono()}, {}), false},
        {"quad separate output", layout(st, {Set::quadraphonic()}, {}), false},
        {"stereo input", layout(st, {}, {st}), false},
        {"mono input", layout(st, {}, {Set::mono()}), false},
        {"no output bus", juce::AudioProcessor::BusesLayout{}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(p.isBusesLayoutSupported(c.layout), c.accepted) << c.what;
}

TEST(Processor, BusEnabledFollowsTheLayout) {
    PluginProcessor p;
    // Bus numbers count the main bus as 0, while busEnabled starts at the first separate output,
    // so buses 1 and 3 are entries 0 and 2.
    ASSERT_TRUE(enableOutputs(p, {1, 3}));
    const bool expected[6] = {true, false, true, false, false, false};
    for (int b = 0; b < 6; ++b) EXPECT_EQ(p.busEnabled[b].load(), expected[b]) << b + 1;
    // Main and two enabled stereo outputs give 3 * 2 channels; disabled buses add none.
    EXPECT_EQ(p.getTotalNumOutputChannels(), 6);
    auto layout = p.getBusesLayout();
    layout.outputBuses.getReference(1) = juce::AudioChannelSet::mono();
    // A refused layout must leave the one before it in force.
    EXPECT_FALSE(p.setBusesLayout(layout));
    EXPECT_TRUE(p.busEnabled[0].load());
}

struct LatencyListener : juce::AudioProcessorListener {
    int latencyChanges = 0;
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& d) override {
        if (d.latencyChanged) ++latencyChanges;
    }
};

TEST(Processor, PrepareReportsTheResamplerLatency) {
    PluginProcessor p;
    LatencyListener listener;
    // Added before the first prepare, so that the change to 38 samples is counted.
    p.addListener(&listener);
    prepare(p, 44100.0);
    EXPECT_EQ(p.getLatencySamples(), 38);
    EXPECT_EQ(p.resampler.channels(), 14);
    // The same rate gives the same latency, so the host must not be notified again.
    prepare(p, 44100.0);
    EXPECT_EQ(listener.latencyChanges, 1);
    prepare(p, 48000.0);
    EXPECT_EQ(p.getLatencySamples(), 41);
    EXPECT_EQ(listener.latencyChanges, 2);
    // The listener is destroyed before the processor, which would otherwise keep a dangling
    // pointer to it.
    p.removeListener(&listener);
}

TEST(Processor, PrepareBuildsAFreshEngineAndEmptiesTheRing) {
    PluginProcessor p;
    prepare(p);
    p.playRequests[0] += 1;
    // Sample 511 is the last of the 512-sample block. This note stays in the ring, so the single
    // hit counted below comes from the play request, and the next prepare finds a ring that is not
    // empty.
    auto midi = tavo::test::noteOn(36, 100, 511);
    runBlock(p, midi);
    EXPECT_EQ(p.bridge.engine->hitCount(0), 1u);
    EXPECT_NE(p.eventRead, p.eventWrite) << "the note at the block's last sample is still waiting";
    // Any value but 0 would do; it makes the reset visible.
    p.busHold[2] = 50;
    prepare(p);
    EXPECT_EQ(p.bridge.engine->hitCount(0), 0u);
    EXPECT_EQ(p.eventRead, 0);
    EXPECT_EQ(p.eventWrite, 0);
    EXPECT_EQ(p.hostSamples, 0);
    EXPECT_TRUE(p.waveSwitchPending);
    EXPECT_EQ(p.busHold[2], 0);
    // Applied values survive a restart: the new engine has them from the bridge.
    EXPECT_NE(p.appliedValues[0], -1);
    EXPECT_EQ(p.appliedMidiNote[0], 36);
}

TEST(Processor, PreviewsAcrossPrepare) {
    PluginProcessor p;
    prepare(p);
    // One preview waits to be picked up and one is already active. Preparing must keep the first
    // as the same object and clear the slot of the second.
    auto* waiting = new PluginProcessor::PreviewVoice(1);
    auto* playing = new PluginProcessor::PreviewVoice(6);
    p.pendingPreview.store(waiting);
    p.activePreviews[1] = playing;
    prepare(p);
    EXPECT_EQ(p.pendingPreview.load(), waiting);
    EXPECT_EQ(p.activePreviews[0], nullptr);
    EXPECT_EQ(p.activePreviews[1], nullptr);
}

TEST(Processor, CreatesAnEditor) {
    PluginProcessor p;
    // createEditor hands over ownership. Declared after the processor, the editor is deleted
    // first, while its processor reference is still valid.
    std::unique_ptr<juce::AudioProcessorEditor> editor(p.createEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(&editor->processor, &p);
}

}  // namespace
