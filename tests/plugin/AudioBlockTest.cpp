// The audio block: values taken over under the sequence counter, bus enables,
// host tempo, play requests, MIDI note-ons and learn, the event ring, bus
// holds, hit counters, meters and the clip flag.

#include "ProcessorTestSupport.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace {

using tavo::test::enableOutputs;
using tavo::test::hostRow;
using tavo::test::noteOn;
using tavo::test::prepare;
using tavo::test::runBlock;
using tavo::test::setValue;

constexpr int kPitch = static_cast<int>(tavo::Param::tone_pitch);

// With bpm empty it still reports a position, just one without a tempo. That is a different case
// from NoPosition, which reports none at all.
struct TempoHead : juce::AudioPlayHead {
    std::optional<double> bpm;
    juce::Optional<PositionInfo> getPosition() const override {
        PositionInfo info;
        if (bpm) info.setBpm(*bpm);
        return info;
    }
};

struct NoPosition : juce::AudioPlayHead {
    juce::Optional<PositionInfo> getPosition() const override { return {}; }
};

// Each test gets a new processor that is prepared but has not run a block, so a test's first
// runBlock is also the first hand-over of values to the engine.
class AudioBlock : public ::testing::Test {
protected:
    void SetUp() override { prepare(p); }
    PluginProcessor p;
};

TEST_F(AudioBlock, FirstBlockGivesEveryValueToTheEngine) {
    setValue(p, "c2_tone_pitch", 200);
    setValue(p, "master_level", 100);
    setValue(p, "noise_independent", 1);
    setValue(p, "echo_sync", 0);
    setValue(p, "c4_mute", 1);
    p.midiNote[0] = 50;
    p.velocityCurve[1] = 3;
    p.chromatic[2] = 1;
    p.chromaticChannel[3] = 9;
    p.output[4] = 5;
    p.midiChannel = 10;
    runBlock(p);
    // Host values are floats and the engine takes integers, so the applied copy must equal the
    // rounded value for each parameter.
    for (size_t i = 0; i < p.hostParams.size(); ++i)
        EXPECT_EQ(p.appliedValues[i], juce::roundToInt(p.hostParams[i].value->load())) << i;
    EXPECT_EQ(p.bridge.params[1][kPitch], 200);
    // Values are stored twice, in the bridge's own copy and in the engine, and both must change
    // together. The c2 prefix is index 1, as channels count from 0 here.
    EXPECT_EQ(p.bridge.engine->params(1)[kPitch], 200);
    EXPECT_EQ(p.bridge.masterLevel, 100);
    EXPECT_TRUE(p.bridge.noiseIndependent);
    EXPECT_TRUE(p.bridge.engine->noiseIndependent);
    EXPECT_FALSE(p.bridge.echoSync);
    EXPECT_FALSE(p.bridge.engine->echoSync);
    EXPECT_TRUE(p.bridge.mute[3]);
    EXPECT_EQ(p.bridge.midiNote[0], 50);
    EXPECT_EQ(p.bridge.velocityCurve[1], 3);
    EXPECT_TRUE(p.bridge.chromatic[2]);
    EXPECT_EQ(p.bridge.chromaticChannel[3], 9);
    EXPECT_EQ(p.bridge.output[4], 5);
    EXPECT_EQ(p.bridge.midiChannel, 10);
    for (int b = 1; b <= 6; ++b) {
        // appliedBusEnabled starts at bus 1 in slot 0, while busEnabled is indexed by the bus
        // number itself.
        EXPECT_EQ(p.appliedBusEnabled[b - 1], 0);
        EXPECT_FALSE(p.bridge.busEnabled[size_t(b)]);
    }
    EXPECT_FALSE(p.waveSwitchPending);
}

TEST_F(AudioBlock, AChangedValueReachesTheEngineInTheNextBlock) {
    // Gets the full first hand-over out of the way, so that the next block has just the changed
    // values to carry.
    runBlock(p);
    setValue(p, "c6_pan", 3);
    setValue(p, "echo_tempo", 200);
    p.chromaticChannel[5] = 16;
    runBlock(p);
    EXPECT_EQ(p.bridge.params[5][static_cast<int>(tavo::Param::pan)], 3);
    EXPECT_EQ(p.bridge.engine->params(5)[tavo::Param::pan], 3);
    EXPECT_EQ(p.bridge.echoTempo, 200);
    EXPECT_EQ(p.bridge.chromaticChannel[5], 16);
    // The stored copy rebuilds the same state.
    p.bridge.reset();
    EXPECT_EQ(p.bridge.engine->params(5)[tavo::Param::pan], 3);
}

TEST_F(AudioBlock, NothingOfABulkChangeIsAppliedWhileItIsUnderWay) {
    runBlock(p);
    // An odd counter means a bulk change is under way. The block must then leave all values alone,
    // so that the engine does not get half of a new set.
    p.sequence.fetch_add(1);
    setValue(p, "c1_tone_pitch", 10);
    setValue(p, "c6_tone_pitch", 20);
    p.velocityCurve[2] = 4;
    runBlock(p);
    EXPECT_EQ(p.bridge.params[0][kPitch], 120);
    EXPECT_EQ(p.bridge.params[5][kPitch], 120);
    EXPECT_EQ(p.bridge.velocityCurve[2], 0);
    // The applied copy must stay behind as well. If it took the new value now, the later
    // comparison would find no difference and the engine would miss the change.
    EXPECT_EQ(p.appliedValues[size_t(hostRow(p, "c1_tone_pitch"))], 120);
    // The second increment makes the counter even again, which releases the whole set to the next
    // block.
    p.sequence.fetch_add(1);
    runBlock(p);
    EXPECT_EQ(p.bridge.params[0][kPitch], 10);
    EXPECT_EQ(p.bridge.params[5][kPitch], 20);
    EXPECT_EQ(p.bridge.velocityCurve[2], 4);
}

TEST_F(AudioBlock, WaveSwitchesWaitForTheEndOfABulkChange) {
    runBlock(p);
    EXPECT_FALSE(p.waveSwitchPending);
    // Raised by hand, since the block before it has already cleared the flag from the start.
    p.waveSwitchPending = true;
    p.sequence.fetch_add(1);
    runBlock(p);
    EXPECT_TRUE(p.waveSwitchPending);
    p.sequence.fetch_add(1);
    runBlock(p);
    EXPECT_FALSE(p.waveSwitchPending);
}

// After a start the wave-switch flag is cleared only by a block that gave the
// values to the engine, however bulk changes on another thread interleave with
// the blocks: one that began odd and saw the counter even again by the time of
// the wave switches, or saw it move during its copy, applied nothing.
TEST(AudioBlockRace, WaveSwitchFlagOutlivesBlocksThatApplyNothing) {
    // The interleaving of the two threads differs from run to run, so several rounds with a new
    // processor give more chances to meet a rare one.
    for (int round = 0; round < 12; ++round) {
        PluginProcessor p;
        prepare(p);
        std::atomic<bool> stop{false};
        std::thread bulk([&] {
            // Increments come in pairs, and stop is tested between pairs, so the counter is even
            // once the thread has been joined. The empty loops stretch both the odd and the even
            // phase so that blocks can land in either.
            while (!stop.load()) {
                p.sequence.fetch_add(1);
                for (int i = 0; i < 200 && !stop.load(); ++i) {
                }
                p.sequence.fetch_add(1);
                for (int i = 0; i < 200 && !stop.load(); ++i) {
                }
            }
        });
        // Waits until the other thread has completed a whole pair and is surely running before the
        // first block.
        while (p.sequence.load() < 4) {
        }
        int blocks = 0;
        // The flag may still be set after 200 blocks, which is no failure. What counts is that a
        // cleared flag goes with applied values.
        while (p.waveSwitchPending && blocks < 200) {
            runBlock(p, 16);
            ++blocks;
        }
        stop = true;
        bulk.join();
        // Every applied value is -1 until a block applies; master_level's row is 0.
        if (!p.waveSwitchPending) {
            EXPECT_NE(p.appliedValues[0], -1) << "round " << round << ", after " << blocks << " blocks";
        }
        // Without a bulk change the next block applies and completes the switches.
        runBlock(p, 16);
        EXPECT_FALSE(p.waveSwitchPending);
        EXPECT_NE(p.appliedValues[0], -1);
    }
}

TEST_F(AudioBlock, HostTempo) {
    struct Case {
        const char* what;
        juce::AudioPlayHead* head;
        double tempo;
        bool valid;
    };
    TempoHead fast, zero, none;
    fast.bpm = 140.0;
    zero.bpm = 0.0;
    NoPosition noPosition;
    const Case cases[] = {
        {"no play head", nullptr, 120.0, false},
        {"a tempo", &fast, 140.0, true},
        {"tempo 0", &zero, 120.0, false},
        {"no tempo", &none, 120.0, false},
        {"no position", &noPosition, 120.0, false},
    };
    // Without a usable tempo the block reports 120 and marks it invalid. A tempo of 0 counts as
    // unusable, just like a missing one. The valid case runs before the others, so a tempo left
    // over from it would show.
    for (const auto& c : cases) {
        p.setPlayHead(c.head);
        runBlock(p);
        EXPECT_EQ(p.bridge.hostTempo, c.tempo) << c.what;
        EXPECT_EQ(p.bridge.hostTempoValid, c.valid) << c.what;
    }
    // The play heads are locals that go before the processor does, so its pointer has to be
    // cleared first.
    p.setPlayHead(nullptr);
}

TEST_F(AudioBlock, PlayRequestsBecomeOneHitAtVelocity80) {
    runBlock(p);
    // Three requests waiting at the start of a block are folded into one event, and the counter
    // goes back to 0 rather than down by one.
    p.playRequests[2] += 3;
    const int before = p.eventWrite;
    // Taken before the block, because running it moves hostSamples on.
    const auto start = p.resampler.frameForHostSample(p.hostSamples);
    runBlock(p);
    EXPECT_EQ(p.eventWrite, before + 1);
    const auto& e = p.events[before];
    EXPECT_EQ(e.frame, start);
    EXPECT_EQ(e.channel, 2);
    EXPECT_EQ(e.velocity, 80);
    EXPECT_EQ(e.midiChannel, 0);
    EXPECT_EQ(p.playRequests[2].load(), 0);
    EXPECT_EQ(p.hitCount[2].load(), 1);
    for (int c : {0, 1, 3, 4, 5}) EXPECT_EQ(p.hitCount[c].load(), 0);
}

TEST_F(AudioBlock, NoteOnsPlayTheirChannel) {
    runBlock(p);
    auto midi = noteOn(38, 100, 10);
    runBlock(p, midi);
    const int expected[6] = {0, 0, 1, 0, 0, 0};
    for (int c = 0; c < 6; ++c) EXPECT_EQ(p.hitCount[c].load(), expected[c]) << c;
    // Note 38 belongs to channel index 2. With the filter at 5 the same note is dropped on MIDI
    // channel 4 and played on 5, so the count goes from 1 to 2.
    p.midiChannel = 5;
    runBlock(p);
    auto other = noteOn(38, 100, 10, 4);
    runBlock(p, other);
    EXPECT_EQ(p.hitCount[2].load(), 1) << "filtered by the MIDI channel";
    auto same = noteOn(38, 100, 10, 5);
    runBlock(p, same);
    EXPECT_EQ(p.hitCount[2].load(), 2);
}

TEST_F(AudioBlock, OnlyNoteOnsWithAVelocityPlay) {
    runBlock(p);
    juce::MidiBuffer midi;
    // A note-on with velocity 0 is a note-off in MIDI. The notes used here are mapped ones, so a
    // message let through by mistake would show up in a hit counter.
    midi.addEvent(juce::MidiMessage::noteOn(1, 36, juce::uint8(0)), 3);
    midi.addEvent(juce::MidiMessage::noteOff(1, 37, juce::uint8(64)), 4);
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 7, 100), 5);
    midi.addEvent(juce::MidiMessage::aftertouchChange(1, 38, 100), 6);
    const juce::uint8 sysex[] = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF7};
    midi.addEvent(sysex, int(sizeof sysex), 7);
    const int before = p.eventWrite;
    runBlock(p, midi);
    EXPECT_EQ(p.eventWrite, before);
    for (int c = 0; c < 6; ++c) EXPECT_EQ(p.hitCount[c].load(), 0);
    EXPECT_EQ(midi.getNumEvents(), 5) << "the MIDI buffer is left as it was";
}

TEST_F(AudioBlock, NotesAreTimedAtTheirSamplePosition) {
    runBlock(p);
    struct Case {
        int position;
        int blockLength;
        int expectedPosition;
    };
    // Positions outside the block are clamped to its first or last sample: -5 goes to 0 and 600 to
    // 511. A block of length 0 has no last sample and uses 0.
    const Case cases[] = {{100, 512, 100}, {-5, 512, 0}, {511, 512, 511}, {600, 512, 511},
                          {512, 512, 511}, {7, 0, 0},    {3, 1, 0}};
    for (const auto& c : cases) {
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::noteOn(1, 60, juce::uint8(90)), c.position);
        const int slot = p.eventWrite;
        const auto expectedFrame = p.resampler.frameForHostSample(p.hostSamples + c.expectedPosition);
        runBlock(p, midi, c.blockLength);
        // The slot index wraps at the ring size, so the expected write position has to wrap too.
        ASSERT_EQ(p.eventWrite, (slot + 1) % PluginProcessor::kEventRingSize) << c.position;
        EXPECT_EQ(p.events[slot].frame, expectedFrame) << c.position << " in " << c.blockLength;
        // A note event carries -1 and its note number in place of a channel; a play request names
        // its channel directly.
        EXPECT_EQ(p.events[slot].channel, -1);
        EXPECT_EQ(p.events[slot].note, 60);
        EXPECT_EQ(p.events[slot].velocity, 90);
        EXPECT_EQ(p.events[slot].midiChannel, 1);
    }
}

TEST_F(AudioBlock, PlayRequestsComeBeforeTheBlocksNotes) {
    runBlock(p);
    // The note sits at sample 0, so both events share a frame and their order in the ring is the
    // one thing that separates them.
    p.playRequests[4] += 1;
    auto midi = noteOn(36, 100, 0, 3);
    const int first = p.eventWrite;
    runBlock(p, midi);
    EXPECT_EQ(p.events[first].channel, 4);
    EXPECT_EQ(p.events[first + 1].channel, -1);
    EXPECT_EQ(p.events[first + 1].midiChannel, 3);
    EXPECT_EQ(p.events[first].frame, p.events[first + 1].frame);
}

TEST_F(AudioBlock, MidiLearnTakesTheNextNote) {
    runBlock(p);
    p.learnChannel = 3;
    juce::MidiBuffer midi;
    // The first note is taken by the learn and the second must not be: learnChannel is back at -1
    // by then, and 36 still finds channel 0.
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, juce::uint8(100)), 5);
    midi.addEvent(juce::MidiMessage::noteOn(1, 36, juce::uint8(100)), 6);
    runBlock(p, midi);
    EXPECT_EQ(p.learnChannel.load(), -1);
    EXPECT_EQ(p.midiNote[3].load(), 60);
    EXPECT_EQ(p.appliedMidiNote[3], 60);
    EXPECT_EQ(p.bridge.midiNote[3], 60);
    EXPECT_EQ(p.hitCount[3].load(), 1) << "the learned note already plays with the new map";
    EXPECT_EQ(p.hitCount[0].load(), 1) << "the second note is an ordinary note";
    EXPECT_EQ(p.midiNote[0].load(), 36);

    // Index 9 is outside the six channels. The next note must end the learn without writing to any
    // map entry, so the map keeps 60 for channel 3 and 36 + c for the others.
    p.learnChannel = 9;
    auto next = noteOn(61, 100, 0);
    runBlock(p, next);
    EXPECT_EQ(p.learnChannel.load(), -1);
    for (int c = 0; c < 6; ++c) EXPECT_EQ(p.midiNote[c].load(), c == 3 ? 60 : 36 + c);
}

TEST_F(AudioBlock, AFullRingDropsFurtherEvents) {
    runBlock(p);
    juce::MidiBuffer midi;
    // Events at sample 511 are still waiting when the block ends. Of the 5000 notes 4095 stay, as
    // one slot is kept empty: equal read and write positions mean an empty ring.
    for (int i = 0; i < 5000; ++i) midi.addEvent(juce::MidiMessage::noteOn(1, 100, juce::uint8(90)), 511);
    runBlock(p, midi);
    EXPECT_EQ((p.eventWrite - p.eventRead + PluginProcessor::kEventRingSize) % PluginProcessor::kEventRingSize,
              4095);
    // Once the ring has drained, a new request must find room again and advance the write position
    // by exactly one.
    p.playRequests[0] += 1;
    const int write = p.eventWrite;
    runBlock(p);
    EXPECT_EQ(p.eventRead, p.eventWrite) << "every waiting event has fired";
    EXPECT_EQ(p.eventWrite, (write + 1) % PluginProcessor::kEventRingSize);
}

TEST_F(AudioBlock, BusHoldAfterARouteLeaves) {
    ASSERT_TRUE(enableOutputs(p, {3}));
    p.output[1] = 3;
    runBlock(p);
    // Output 3 is slot 2 here. The hold is kept at 2 * 38 + 4 = 80 while a channel is routed to
    // the bus, and it runs out within the block after the route leaves.
    EXPECT_EQ(p.busHold[2], 2 * 38 + 4);
    p.output[1] = 0;
    runBlock(p);
    EXPECT_EQ(p.busHold[2], 0);
    for (int b : {0, 1, 3, 4, 5}) EXPECT_EQ(p.busHold[b], 0);
}

TEST_F(AudioBlock, HitCountersFollowTheEngine) {
    runBlock(p);
    for (int i = 0; i < 4; ++i) {
        p.playRequests[5] += 1;
        runBlock(p);
    }
    EXPECT_EQ(p.hitCount[5].load(), 4);
    // The processor's counter mirrors the engine's own, so a hit counted in one place but not the
    // other would show here.
    EXPECT_EQ(p.hitCount[5].load(), int(p.bridge.engine->hitCount(5)));
}

TEST_F(AudioBlock, ABlockAllocatesNothing) {
    ASSERT_TRUE(enableOutputs(p, {2, 5}));
    p.output[1] = 2;
    TempoHead head;
    head.bpm = 98.0;
    p.setPlayHead(&head);
    // A first block outside the count takes the initial hand-over of all values.
    runBlock(p);
    // The buffers are built before the counter starts, so their own allocations are not charged to
    // processBlock.
    juce::AudioBuffer<float> buffer(p.getTotalNumOutputChannels(), 512);
    juce::MidiBuffer midi;
    for (int i = 0; i < 40; ++i) midi.addEvent(juce::MidiMessage::noteOn(1, 36 + i % 6, juce::uint8(100)), i * 12);
    // Eleven bytes do not fit the inline storage of juce::MidiMessage, so building a message from
    // this event would allocate.
    const juce::uint8 sysex[] = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF7};
    midi.addEvent(sysex, int(sizeof sysex), 100);
    // The changes up to the counter give the first counted block work on many paths at once: a new
    // wave, a level, play requests, a learn and a route that leaves its bus.
    setValue(p, "c1_tone_wave", 3);
    setValue(p, "master_level", 90);
    p.playRequests[0] += 2;
    p.learnChannel = 2;
    p.output[1] = 0;
    {
        tavo::test::ScopedAllocationCounter counter;
        for (int i = 0; i < 8; ++i) p.processBlock(buffer, midi);
        EXPECT_EQ(counter.allocations(), 0u);
        EXPECT_EQ(counter.frees(), 0u);
    }
    p.setPlayHead(nullptr);
}

TEST_F(AudioBlock, ABlockRunsWhileTheMessageThreadHoldsItsLocks) {
    runBlock(p);
    // The three locks are held to the end of the test while another thread runs the blocks. A
    // block that waited for one of them could not finish, and the wait below would time out.
    const juce::ScopedLock bankLock(p.userBank.lock);
    const juce::MessageManagerLock messageLock;
    const juce::ScopedLock callbackLock(p.getCallbackLock());
    auto done = std::async(std::launch::async, [this] {
        PluginProcessor& proc = p;
        // The thread uses its own buffers and calls processBlock directly, with two channels
        // because no extra output is enabled.
        juce::AudioBuffer<float> buffer(2, 512);
        juce::MidiBuffer midi;
        for (int i = 0; i < 20; ++i) proc.processBlock(buffer, midi);
    });
    EXPECT_EQ(done.wait_for(std::chrono::seconds(20)), std::future_status::ready);
}

}  // namespace
