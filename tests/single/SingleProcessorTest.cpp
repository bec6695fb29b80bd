// Tavo Vivor Single's processor: its identity, the 37 host parameters, the
// layouts it accepts, the muted engine channels 2 to 6, MIDI and play requests
// on channel 1, channel loading and the real-time safety of its blocks.

#include "tests/plugin/ProcessorTestSupport.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Checks the processor from outside, with a new one built in each test so that no state carries
// over between tests. The audio tests call prepare, run one block to settle, raise hits by MIDI or
// by the play counters, and then measure the blocks that follow. Results are read from the output
// samples and from the processor's own counters, meters and bridge, and kParams holds the expected
// parameter list. The assertion stops the build when the suite is compiled for another edition,
// whose processor would not fit these expectations.
static_assert(tavo::kSingleEdition, "this suite tests the single edition's build of the processor");

namespace {

using tavo::test::prepare;
using tavo::test::runBlock;

// Runs blocks until `blocks` have been rendered; returns the largest magnitude
// of the two main channels over all of them.
float loudness(PluginProcessor& p, int blocks = 20) {
    float peak = 0.0f;
    // Blocks run without MIDI, and the processor moves on with them: a second call hears what
    // follows the first, not the same stretch again.
    for (int b = 0; b < blocks; ++b) {
        auto buffer = runBlock(p);
        peak = std::max({peak, tavo::test::peakOf(buffer, 0), tavo::test::peakOf(buffer, 1)});
    }
    // Exactly 0 means that no sample on either side was anything but zero, which the silence tests
    // rely on.
    return peak;
}

// The main output of a note-on at the start of the first block, over `blocks` blocks.
std::vector<float> renderNote(PluginProcessor& p, int note, int midiChannel, int blocks = 12) {
    std::vector<float> out;
    for (int b = 0; b < blocks; ++b) {
        juce::MidiBuffer midi;
        // The later blocks get an empty buffer, so the result is one hit at velocity 100 and its
        // tail.
        if (b == 0) midi = tavo::test::noteOn(note, 100, 0, midiChannel);
        auto buffer = runBlock(p, midi);
        for (int s = 0; s < buffer.getNumSamples(); ++s) {
            // Left and right alternate in the vector, so comparing two results compares both sides
            // in one go.
            out.push_back(buffer.getSample(0, s));
            out.push_back(buffer.getSample(1, s));
        }
    }
    return out;
}

float maxOf(const std::vector<float>& v) {
    float m = 0.0f;
    // The absolute value counts negative peaks too; an empty vector gives 0.
    for (float x : v) m = std::max(m, std::abs(x));
    return m;
}

// One expected host parameter. The range runs from 0 to max, and def is a plain value, not a
// normalised one: tone_pitch goes from 0 to 255 and starts at 120. The choice flag tells whether
// it must be a juce::AudioParameterChoice.
struct ParamRow {
    const char* id;
    const char* name;
    const char* shortName;
    int max;
    int def;
    bool choice;
};

// The host parameters, in the order a host lists them.
const ParamRow kParams[] = {
    {"master_level", "Master Level", "MASTER", 127, 127, false},
    {"echo_sync", "Echo Sync", "SYNC", 1, 1, true},
    {"echo_tempo", "Echo Tempo", "TEMPO", 570, 90, false},
    {"echo_division", "Echo Division", "DIVISION", 10, 2, true},
    {"tone_pitch", "Tone Pitch", "PITCH", 255, 120, false},
    {"tone_bend", "Tone Bend", "BEND", 100, 50, false},
    {"tone_decay", "Tone Decay", "DECAY", 50, 25, false},
    {"mix", "Mix", "MIX", 40, 20, false},
    {"noise_filter_freq", "Noise Filter Freq", "FREQ", 50, 25, false},
    {"noise_decay", "Noise Decay", "DECAY", 50, 25, false},
    {"click_level", "Click Level", "LEVEL", 50, 0, false},
    {"dist_amount", "Dist Amount", "AMOUNT", 50, 0, false},
    {"tone_wave", "Tone Wave", "WAVE", 39, 26, true},
    {"tone_spectra", "Tone Spectra", "SPECTRA", 99, 50, false},
    {"tone_timbre", "Tone Timbre", "TIMBRE", 50, 0, false},
    {"tone_timb_env", "Tone Timbre Env", "TIMBRE ENV", 50, 25, false},
    {"tone_timb_dec", "Tone Timbre Decay", "TIMBRE DECAY", 50, 25, false},
    {"tone_punch", "Tone Punch", "PUNCH", 5, 0, true},
    {"tone_decay_type", "Tone Decay Type", "DECAY TYPE", 1, 0, true},
    {"tone_dec_lo", "Tone Dec Lo", "DEC LO", 51, 0, false},
    {"tone_bend_time", "Tone Bend Time", "BEND TIME", 50, 25, false},
    {"noise_filter_type", "Noise Filter Type", "FILTER", 6, 0, true},
    {"noise_filter_res", "Noise Filter Res", "RES", 20, 0, false},
    {"noise_filter_env", "Noise Filter Env", "FILTER ENV", 100, 50, false},
    {"noise_atk_mode", "Noise Env Mode", "MODE", 12, 0, true},
    {"noise_attack", "Noise Attack", "ATTACK", 50, 0, false},
    {"noise_decay_type", "Noise Decay Type", "DECAY TYPE", 2, 0, true},
    {"noise_dec_lo", "Noise Dec Lo", "DEC LO", 51, 0, false},
    {"click_type", "Click Type", "TYPE", 35, 0, true},
    {"dist_type", "Dist Type", "TYPE", 2, 0, true},
    {"eq_freq", "EQ Freq", "FREQ", 50, 25, false},
    {"eq_gain", "EQ Gain", "GAIN", 48, 24, false},
    {"echo_feedback", "Echo Feedback", "FEEDBACK", 29, 0, false},
    {"echo_amount", "Echo Amount", "AMOUNT", 20, 0, false},
    {"level", "Level", "LEVEL", 50, 50, false},
    {"pan", "Pan", "PAN", 40, 20, false},
    {"mute_group", "Mute Group", "MUTE GROUP", 1, 0, true},
};

TEST(SingleProcessor, IdentityAndOneStereoOutput) {
    PluginProcessor p;
    EXPECT_EQ(p.getName(), "Tavo Vivor Single");
    EXPECT_EQ(p.parameters.state.getType().toString(), "TavoVivorSingle");
    // The argument true asks for input buses, so this expects none at all.
    EXPECT_EQ(p.getBusCount(true), 0);
    // An assertion rather than an expectation, because the next lines use the bus at index 0
    // through its pointer.
    ASSERT_EQ(p.getBusCount(false), 1);
    EXPECT_EQ(p.getBus(false, 0)->getName(), "Main");
    EXPECT_EQ(p.getBus(false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ(p.getTotalNumOutputChannels(), 2);
    EXPECT_TRUE(p.acceptsMidi());
    EXPECT_FALSE(p.producesMidi());
    EXPECT_TRUE(p.hasEditor());
}

TEST(SingleProcessor, HostParametersAreTheThirtySevenInTableOrder) {
    PluginProcessor p;
    const auto& listed = p.getParameters();
    // Both lists are indexed by the same counter below, so a wrong length has to end the test
    // here.
    ASSERT_EQ(listed.size(), static_cast<int>(std::size(kParams)));
    ASSERT_EQ(p.hostParams.size(), std::size(kParams));
    for (size_t i = 0; i < std::size(kParams); ++i) {
        const ParamRow& want = kParams[i];
        SCOPED_TRACE(want.id);
        auto* prm = dynamic_cast<juce::RangedAudioParameter*>(listed[static_cast<int>(i)]);
        ASSERT_NE(prm, nullptr);
        EXPECT_EQ(prm->getParameterID(), want.id);
        EXPECT_EQ(prm->getName(1024), want.name);
        // A host without room for the full name gets the short one.
        const int narrow = juce::String(want.name).length() - 1;
        // One character less than the full name is allowed. "Tone Pitch" has 10, so 9 remain and
        // PITCH fits whole; "Pan" leaves 2, so its short name is cut to PA.
        EXPECT_EQ(prm->getName(narrow), juce::String(want.shortName).substring(0, narrow));
        EXPECT_EQ(prm->getNormalisableRange().start, 0.0f);
        EXPECT_EQ(prm->getNormalisableRange().end, static_cast<float>(want.max));
        // The conversion from the normalised value works in floats, so the result is rounded
        // before it is compared with the whole number in the table.
        EXPECT_EQ(juce::roundToInt(prm->convertFrom0to1(prm->getDefaultValue())), want.def);
        // A new processor must also start at its defaults, not just report them.
        EXPECT_EQ(juce::roundToInt(prm->convertFrom0to1(prm->getValue())), want.def);
        EXPECT_EQ(dynamic_cast<juce::AudioParameterChoice*>(prm) != nullptr, want.choice);
        // The table row points at the same parameter; kit-wide rows are channel -1.
        EXPECT_EQ(p.hostParams[i].parameter, prm);
        // The first four rows, the master level and the three echo settings, belong to the kit;
        // from tone_pitch on, rows belong to channel index 0.
        EXPECT_EQ(p.hostParams[i].channel, i < 4 ? -1 : 0);
    }
    // These ids must not exist here. The two with a channel prefix show that sound parameters
    // carry no channel number in their id.
    for (const char* absent : {"noise_independent", "mute", "solo", "c1_tone_pitch", "c2_mix"})
        EXPECT_EQ(p.parameters.getParameter(absent), nullptr) << absent;
    // The sound parameters of the lookup table are channel 1's; the others have none.
    EXPECT_EQ(p.soundParams[0][static_cast<int>(tavo::Param::tone_pitch)],
              p.parameters.getParameter("tone_pitch"));
    // The tempo is reached through the kit's echo_tempo, so this sound parameter has no host
    // parameter even on channel 1.
    EXPECT_EQ(p.soundParams[0][static_cast<int>(tavo::Param::echo_bpm)], nullptr);
    for (int c = 1; c < PluginProcessor::kChannels; ++c)
        for (int i = 0; i < tavo::kNumParams; ++i) EXPECT_EQ(p.soundParams[c][i], nullptr);
    EXPECT_EQ(p.echoTempoParam, p.parameters.getParameter("echo_tempo"));
}

TEST(SingleProcessor, ValueTextsUseChannelOnesDisplayContext) {
    PluginProcessor p;
    // Moves the filter type off its default of 0 first, so the frequency text is made with another
    // type in place.
    tavo::test::setValue(p, "noise_filter_type", 3);
    auto* freq = p.parameters.getParameter("noise_filter_freq");
    const juce::String shown = freq->getText(freq->getValue(), 64);
    EXPECT_FALSE(shown.isEmpty());
    // The text reads back to the value it shows.
    EXPECT_NEAR(freq->getValueForText(shown), freq->getValue(), 1e-6f);
}

TEST(SingleProcessor, BusLayoutsAcceptedAndRefused) {
    PluginProcessor p;
    using Set = juce::AudioChannelSet;
    struct Case {
        const char* what;
        std::vector<Set> outputs;
        std::vector<Set> inputs;
        bool accepted;
    };
    // A disabled input bus carries no channels and is accepted, while a mono or stereo one is
    // refused even beside a valid main output.
    const Case cases[] = {
        {"stereo main alone", {Set::stereo()}, {}, true},
        {"mono main", {Set::mono()}, {}, false},
        {"disabled main", {Set::disabled()}, {}, false},
        {"surround main", {Set::create5point1()}, {}, false},
        {"no output at all", {}, {}, false},
        {"stereo main and a mono input", {Set::stereo()}, {Set::mono()}, false},
        {"stereo main and a stereo input", {Set::stereo()}, {Set::stereo()}, false},
        {"stereo main and a disabled input", {Set::stereo()}, {Set::disabled()}, true},
    };
    for (const auto& c : cases) {
        juce::AudioProcessor::BusesLayout layout;
        for (const auto& s : c.outputs) layout.outputBuses.add(s);
        for (const auto& s : c.inputs) layout.inputBuses.add(s);
        // This asks about a layout without applying it, so the cases cannot affect each other.
        EXPECT_EQ(p.isBusesLayoutSupported(layout), c.accepted) << c.what;
    }
    // Asked through the host's path, a mono main output is refused and the
    // layout stays stereo.
    auto mono = p.getBusesLayout();
    mono.outputBuses.getReference(0) = Set::mono();
    // Unlike the question above, this tries to apply the layout, so the channel count is checked
    // afterwards to prove that the refusal left it alone.
    EXPECT_FALSE(p.setBusesLayout(mono));
    EXPECT_EQ(p.getTotalNumOutputChannels(), 2);
}

TEST(SingleProcessor, ChannelsTwoToSixStaySilentAfterEveryPrepare) {
    PluginProcessor p;
    // The same processor is prepared again at each rate, because the mutes must hold after a later
    // prepare as well as after the first.
    for (double rate : {44100.0, 48000.0, 96000.0}) {
        SCOPED_TRACE(rate);
        prepare(p, rate);
        for (int c = 1; c < PluginProcessor::kChannels; ++c) EXPECT_TRUE(p.bridge.mute[static_cast<size_t>(c)]);
        EXPECT_FALSE(p.bridge.mute[0]);
        runBlock(p);
        // Hits reaching the other engine channels directly are never heard.
        for (int c = 1; c < PluginProcessor::kChannels; ++c) p.bridge.engine->noteOn(c, 127);
        // Exact silence is expected, so nothing of channel 1's hit from the previous rate may be
        // left over either.
        EXPECT_EQ(loudness(p), 0.0f);
        // Channel 1 is heard.
        p.playRequests[0].fetch_add(1);
        // Proves that the zero above comes from the mutes and not from a processor that produces
        // no sound at all.
        EXPECT_GT(loudness(p), 0.0f);
    }
}

TEST(SingleProcessor, EveryNoteOnPlaysChannelOne) {
    // Chromatic off: every note on every MIDI channel is channel 1 at its own
    // pitch, so the outputs are identical. Chromatic on: the note's pitch counts
    // and the MIDI channel does not.
    struct Case {
        bool chromatic;
        int noteA, channelA, noteB, channelB;
        bool same;
    };
    // The first three rows vary note and MIDI channel with chromatic off and expect no difference.
    // With it on, the same note on two channels still matches, while notes 30 and 90 on one
    // channel must differ.
    const Case cases[] = {
        {false, 30, 3, 90, 10, true},
        {false, 36, 1, 36, 16, true},
        {false, 0, 5, 127, 1, true},
        {true, 30, 3, 30, 10, true},
        {true, 90, 1, 90, 16, true},
        {true, 30, 3, 90, 3, false},
        {true, 30, 10, 90, 10, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "chromatic " << c.chromatic << ", note " << c.noteA << "/"
                                        << c.channelA << " against " << c.noteB << "/" << c.channelB);
        std::vector<float> out[2];
        for (int k = 0; k < 2; ++k) {
            // Each side gets its own processor, so both start from the same state; in a shared one
            // the first note's tail would run into the second.
            PluginProcessor p;
            p.chromatic[0].store(c.chromatic ? 1 : 0);
            // A chromatic MIDI channel other than the notes' own: it must not matter.
            p.chromaticChannel[0].store(7);
            // Comes after the chromatic settings, so they are in place when the first block runs.
            prepare(p);
            runBlock(p);
            out[k] = renderNote(p, k == 0 ? c.noteA : c.noteB, k == 0 ? c.channelA : c.channelB);
            // Two silent outputs would be equal too, so each must contain sound before the
            // comparison means anything.
            EXPECT_GT(maxOf(out[k]), 0.0f);
            EXPECT_EQ(p.hitCount[0].load(), 1);
            for (int other = 1; other < PluginProcessor::kChannels; ++other) EXPECT_EQ(p.hitCount[other].load(), 0);
        }
        // Samples are compared exactly, with no tolerance: the same hit has to give the same
        // floats.
        EXPECT_EQ(out[0] == out[1], c.same);
    }
}

TEST(SingleProcessor, NoMidiLearn) {
    PluginProcessor p;
    prepare(p);
    runBlock(p);
    // Index 0 is channel 1. With this set, note 50 arrives, yet the channel's note must stay 36 in
    // both the processor and the bridge.
    p.learnChannel.store(0);
    auto midi = tavo::test::noteOn(50, 100, 10, 4);
    runBlock(p, midi);
    EXPECT_EQ(p.midiNote[0].load(), 36);
    EXPECT_EQ(p.bridge.midiNote[0], 36);
    // The note is still played as a normal hit, not swallowed.
    EXPECT_EQ(p.hitCount[0].load(), 1);
}

TEST(SingleProcessor, PlayRequestsWithinOneBlockPlayOnce) {
    std::vector<float> out[2];
    // Renders once with one request and once with two, each on a new processor, and stores the
    // results at index 0 and 1.
    for (int clicks = 1; clicks <= 2; ++clicks) {
        PluginProcessor p;
        prepare(p);
        runBlock(p);
        for (int k = 0; k < clicks; ++k) p.playRequests[0].fetch_add(1);
        // Only channel 1's counter is read.
        p.playRequests[3].fetch_add(1);
        std::vector<float>& o = out[clicks - 1];
        for (int b = 0; b < 8; ++b) {
            auto buffer = runBlock(p);
            for (int s = 0; s < buffer.getNumSamples(); ++s) o.push_back(buffer.getSample(0, s));
        }
        // Two requests raised before the same block merge into a single hit.
        EXPECT_EQ(p.hitCount[0].load(), 1);
        EXPECT_EQ(p.hitCount[3].load(), 0);
        // The block takes the whole count at once; a remainder would trigger another hit in the
        // next block.
        EXPECT_EQ(p.playRequests[0].load(), 0);
    }
    // Equal samples rule out two hits stacked on each other, which the hit counter alone would not
    // show.
    EXPECT_EQ(out[0], out[1]);
    EXPECT_GT(maxOf(out[0]), 0.0f);
}

TEST(SingleProcessor, OutputValueAndMidiChannelAreNeverApplied) {
    PluginProcessor p;
    p.output[0].store(4);
    p.midiChannel.store(9);
    prepare(p);
    runBlock(p);
    // The requested output is noted as applied, while the bridge keeps 0, the main output.
    EXPECT_EQ(p.appliedOutput[0], 4);
    EXPECT_EQ(p.bridge.output[0], 0);
    EXPECT_EQ(p.bridge.midiChannel, 0);
    // The channel still sounds on the main output, and a note on another MIDI
    // channel than the requested one still plays it.
    auto midi = tavo::test::noteOn(60, 100, 0, 2);
    runBlock(p, midi);
    // Measures the blocks after the one that held the note, so it hears the hit ringing on.
    EXPECT_GT(loudness(p), 0.0f);
}

TEST(SingleProcessor, NarrowBufferIsNotWrittenWhileMetersAndHitsMove) {
    PluginProcessor p;
    prepare(p);
    runBlock(p);
    p.playRequests[0].fetch_add(1);
    float written = 0.0f;
    for (int b = 0; b < 10; ++b) {
        // One channel, although the processor's main bus is stereo.
        juce::AudioBuffer<float> mono(1, 512);
        juce::MidiBuffer midi;
        p.processBlock(mono, midi);
        written = std::max(written, tavo::test::peakOf(mono, 0));
    }
    EXPECT_EQ(written, 0.0f);
    EXPECT_EQ(p.hitCount[0].load(), 1);
    // The exchange reads the meter and resets it to 0 in one step. Index 6 comes after the slots
    // of the six channels and must have moved as well.
    EXPECT_GT(p.meter[0].exchange(0.0f), 0.0f);
    EXPECT_GT(p.meter[6].exchange(0.0f), 0.0f);
    for (int c = 1; c < PluginProcessor::kChannels; ++c) EXPECT_EQ(p.meter[c].load(), 0.0f);
}

TEST(SingleProcessor, BlocksDoNotAllocate) {
    PluginProcessor p;
    // Puts the notes through chromatic play, where their pitch counts, so that this path is
    // covered by the allocation count.
    p.chromatic[0].store(1);
    prepare(p);
    runBlock(p);
    // The audio and MIDI buffers are created ahead of the loop, which keeps their own memory out
    // of the count.
    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    midi.ensureSize(256);
    for (int b = 0; b < 8; ++b) {
        midi.clear();
        // Channel, note and position change with each block: the last one, b = 7, sends note 47 on
        // MIDI channel 8 at sample 119, well inside the 512.
        midi.addEvent(juce::MidiMessage::noteOn(1 + b, 40 + b, static_cast<juce::uint8>(100)), 17 * b);
        p.playRequests[0].fetch_add(1);
        // A changed pitch in each block makes the processor take in new values while it is being
        // counted. The call itself stays ahead of the counter, so what it allocates is not charged
        // to the block.
        tavo::test::setValue(p, "tone_pitch", 100 + b);
        tavo::test::ScopedAllocationCounter counter;
        p.processBlock(buffer, midi);
        EXPECT_EQ(counter.allocations(), 0u);
    }
}

// Counts how often the processor tells its host that something about it changed. Single parameter
// changes arrive through the other callback, which is left empty, so setting many values in one
// load does not raise the count.
class HostDisplayCounter : public juce::AudioProcessorListener {
public:
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override { ++changes; }
    int changes = 0;
};

TEST(SingleProcessor, LoadChannelTouchesChannelOneOnly) {
    PluginProcessor p;
    HostDisplayCounter display;
    p.addListener(&display);
    tavo::ChannelParams params;
    params[static_cast<int>(tavo::Param::tone_pitch)] = 200;
    params[static_cast<int>(tavo::Param::mix)] = 3;
    const auto before = p.snapshot();
    // Takes in a negative index, real engine channels other than the first, and indices past the
    // last one. All must leave the snapshot as it was and send the host no notice.
    for (int channel : {-1, 1, 2, 5, 6, 100}) {
        p.loadChannel(channel, params, 4, true, juce::String("NAME"));
        EXPECT_EQ(p.snapshot(), before) << channel;
        EXPECT_EQ(display.changes, 0) << channel;
    }

    // Without remember the loaded kit stays; with it, the channel as loaded becomes it.
    p.loadChannel(0, params, 9, false, juce::String("snare one"));
    // The whole load sends one notice, however many values it sets.
    EXPECT_EQ(display.changes, 1);
    EXPECT_EQ(p.parameters.getParameter("tone_pitch")->convertFrom0to1(
                  p.parameters.getParameter("tone_pitch")->getValue()), 200.0f);
    // The curve was passed as 9 and is held at 5, the top of its range.
    EXPECT_EQ(p.velocityCurve[0].load(), 5);
    EXPECT_EQ(p.channelNames[0], Kit::cleanChannelName("snare one"));
    // The remember argument was false, so the loaded kit still has its earlier values and the
    // channel now differs from it.
    EXPECT_NE(p.loadedKit.channels[0], p.currentKit().channels[0]);
    // Without a name the present one stays; an empty string would be a name of its own.
    p.loadChannel(0, params, 2, true, std::nullopt);
    EXPECT_EQ(p.channelNames[0], Kit::cleanChannelName("snare one"));
    const Kit now = p.currentKit();
    EXPECT_EQ(p.loadedKit.channels[0], now.channels[0]);
    EXPECT_EQ(p.loadedKit.velocityCurve[0], 2);
    EXPECT_EQ(p.loadedKit.channelNames[0], now.channelNames[0]);
    for (int c = 1; c < PluginProcessor::kChannels; ++c) EXPECT_EQ(p.velocityCurve[c].load(), 0);
    // The listener was declared after the processor and is destroyed before it, so it must be
    // taken off first or the processor would keep a pointer to a dead object.
    p.removeListener(&display);
}

TEST(SingleProcessor, CurrentKitHoldsDefaultsBeyondChannelOne) {
    PluginProcessor p;
    Kit kit;
    kit.name = "TWO";
    for (int c = 0; c < PluginProcessor::kChannels; ++c) {
        // Levels run from 10 for channel 1 to 15 for channel 6, so a value taken from the wrong
        // channel would show.
        kit.channels[static_cast<size_t>(c)][static_cast<int>(tavo::Param::level)] = 10 + c;
        kit.velocityCurve[static_cast<size_t>(c)] = 3;
        kit.channelNames[static_cast<size_t>(c)] = "CH" + juce::String(c + 1);
    }
    kit.echoTempo = 140;
    p.loadKit(kit);
    const Kit now = p.currentKit();
    // An untouched kit gives the defaults to compare with, so this test need not repeat them.
    const Kit fresh;
    EXPECT_EQ(now.name, "TWO");
    EXPECT_EQ(now.channels[0][static_cast<int>(tavo::Param::level)], 10);
    EXPECT_EQ(now.velocityCurve[0], 3);
    EXPECT_EQ(now.channelNames[0], "CH1");
    EXPECT_EQ(now.echoTempo, 140);
    // Starts at channel 2: the kit gave these channels values, curves and names, and none of them
    // may come back.
    for (size_t c = 1; c < 6; ++c) {
        EXPECT_EQ(now.channels[c], fresh.channels[c]);
        EXPECT_EQ(now.velocityCurve[c], 0);
        EXPECT_TRUE(now.channelNames[c].isEmpty());
        EXPECT_EQ(p.velocityCurve[c].load(), 0);
    }
}

TEST(SingleProcessor, SnapshotsHoldThirtySevenValuesAndRestoreChannelOnesCurve) {
    PluginProcessor p;
    auto s = p.snapshot();
    ASSERT_EQ(s.values.size(), 37u);
    s.values[4] = 77;  // tone_pitch
    // The other five channels get a curve of 5 on purpose; restore must take the 4 for channel 1
    // and leave the rest at 0.
    s.velocityCurve = {4, 5, 5, 5, 5, 5};
    s.channelNames[0] = "ONE";
    p.restore(s);
    // Confirms that row 4 is the pitch: master_level, echo_sync, echo_tempo and echo_division take
    // rows 0 to 3.
    EXPECT_EQ(tavo::test::hostRow(p, "tone_pitch"), 4);
    EXPECT_EQ(p.snapshot().values[4], 77);
    EXPECT_EQ(p.velocityCurve[0].load(), 4);
    for (int c = 1; c < PluginProcessor::kChannels; ++c) EXPECT_EQ(p.velocityCurve[c].load(), 0);
    EXPECT_EQ(p.channelNames[0], "ONE");

    // A snapshot of another shape changes nothing.
    auto wrong = p.snapshot();
    // Growing the list keeps the 37 valid values at the front, so it is the length alone that
    // makes it wrong. The changed kit name shows that the snapshot is refused whole, not just its
    // values.
    wrong.values.resize(215, 0);
    wrong.kitName = "OTHER";
    const auto before = p.snapshot();
    p.restore(wrong);
    EXPECT_EQ(p.snapshot(), before);
}

TEST(SingleProcessor, PreviewsPlayOneChannel) {
    PluginProcessor p;
    tavo::test::setValue(p, "master_level", 90);
    // The argument is one past the last channel index, which asks for the kit instead of a single
    // channel; the preview still holds one channel.
    auto kitPreview = p.makePreview(PluginProcessor::kChannels);
    EXPECT_EQ(kitPreview->count, 1);
    EXPECT_EQ(kitPreview->masterLevel, 90);
    EXPECT_FALSE(kitPreview->bridge.noiseIndependent);
    // This 90 is the default echo tempo, not the master level set above, which happens to be the
    // same number. Division 2 and sync on are defaults as well.
    EXPECT_EQ(kitPreview->bridge.echoTempo, 90);
    EXPECT_EQ(kitPreview->bridge.echoDivision, 2);
    EXPECT_TRUE(kitPreview->bridge.echoSync);
}

}  // namespace
