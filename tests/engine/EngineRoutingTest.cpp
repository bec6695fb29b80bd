// Note routing, the hit queue and the setting clamps of the engine.
#include "engine/Engine.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace tavo;

namespace {

// Gathers the six hit counters into one array, so a single comparison checks both that the
// expected channels were hit and that the others were not.
std::array<uint32_t, 6> counts(const Engine& e) {
    std::array<uint32_t, 6> c{};
    for (int i = 0; i < 6; ++i) c[static_cast<size_t>(i)] = e.hitCount(i);
    return c;
}

}  // namespace

TEST(EngineSettings, SetParamClampsToTheParameterRange) {
    Engine e;
    e.setParam(0, Param::level, -5);
    EXPECT_EQ(e.params(0)[Param::level], 0);
    e.setParam(0, Param::tone_pitch, 1000);
    EXPECT_EQ(e.params(0)[Param::tone_pitch], 255);
    e.setParam(3, Param::pan, 17);
    EXPECT_EQ(e.params(3)[Param::pan], 17);
    e.setParam(6, Param::pan, 3);  // no such channel: ignored
    e.setParam(-1, Param::pan, 3);
    // Channel 0's pan was not set in this test, so it still holds the table default unless one of
    // the two out-of-range calls landed on it.
    EXPECT_EQ(e.params(0)[Param::pan], paramInfo(Param::pan).def);
}

TEST(EngineSettings, FreshEngineHasTableDefaultsAndNoHits) {
    Engine e;
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(e.params(c), ChannelParams{});
        EXPECT_EQ(e.hitCount(c), 0u);
    }
    EXPECT_EQ(e.frameCount(), 0u);
}

struct NoteCase {
    const char* name;
    int engineMidiChannel;       // note-map filter, 0 = omni
    int chromaticChannel;        // -1: no chromatic channel; else channel 2 chromatic on this MIDI channel
    int note, velocity, midiChannel;
    std::array<uint32_t, 6> expected;
};

TEST(EngineRouting, NotesReachTheExpectedChannels) {
    // In the case of note 38, channel 2 is chromatic on MIDI channel 10 but the note arrives on
    // MIDI channel 1, so it does not match chromatically, and being chromatic also keeps the
    // channel from answering through the note map: no hits at all.
    const NoteCase cases[] = {
        {"omni note 36 hits channel 0", 0, -1, 36, 100, 1, {1, 0, 0, 0, 0, 0}},
        {"omni note 41 on any MIDI channel", 0, -1, 41, 100, 16, {0, 0, 0, 0, 0, 1}},
        {"unmapped note", 0, -1, 60, 100, 1, {0, 0, 0, 0, 0, 0}},
        {"MIDI channel filter rejects 4", 3, -1, 36, 100, 4, {0, 0, 0, 0, 0, 0}},
        {"MIDI channel filter passes 3", 3, -1, 36, 100, 3, {1, 0, 0, 0, 0, 0}},
        {"chromatic takes note 60 first", 0, 10, 60, 100, 10, {0, 0, 1, 0, 0, 0}},
        {"chromatic takes a mapped note", 0, 10, 36, 100, 10, {0, 0, 1, 0, 0, 0}},
        {"chromatic on another MIDI channel", 0, 10, 36, 100, 9, {1, 0, 0, 0, 0, 0}},
        {"chromatic channel ignores the filter", 5, 10, 36, 100, 10, {0, 0, 1, 0, 0, 0}},
        {"chromatic channel's own note is off the map", 0, 10, 38, 100, 1, {0, 0, 0, 0, 0, 0}},
        {"note 128 ignored", 0, -1, 128, 100, 1, {0, 0, 0, 0, 0, 0}},
        {"negative note ignored", 0, -1, -1, 100, 1, {0, 0, 0, 0, 0, 0}},
        {"velocity 0 ignored", 0, -1, 36, 0, 1, {0, 0, 0, 0, 0, 0}},
    };
    for (const NoteCase& c : cases) {
        // A new engine for each case, because hit counts add up and the MIDI settings would carry
        // over into the next case.
        Engine e;
        e.setMidiChannel(c.engineMidiChannel);
        if (c.chromaticChannel > 0) {
            e.setChromatic(2, true);
            e.setChromaticChannel(2, c.chromaticChannel);
        }
        e.noteOnNote(c.note, c.velocity, c.midiChannel);
        EXPECT_EQ(counts(e), c.expected) << c.name;
    }
}

TEST(EngineRouting, TwoChannelsSharingANoteBothSound) {
    Engine e;
    // Channel 0 keeps its default note 36, so the one note now maps to channels 0 and 4.
    e.setMidiNote(4, 36);
    e.noteOnNote(36, 90, 1);
    EXPECT_EQ(counts(e), (std::array<uint32_t, 6>{1, 0, 0, 0, 1, 0}));
}

TEST(EngineRouting, DirectHitsAreCheckedAndLimited) {
    Engine e;
    e.noteOn(6, 100);
    e.noteOn(-1, 100);
    e.noteOn(0, 0);
    e.noteOn(0, -3);
    EXPECT_EQ(counts(e), (std::array<uint32_t, 6>{}));
    // A velocity above 127 is not rejected like zero or a negative one; the hit still counts.
    e.noteOn(5, 200);
    EXPECT_EQ(e.hitCount(5), 1u);
}

TEST(EngineRouting, The257thPendingHitIsLostAndNotCounted) {
    Engine e;
    // No frame is rendered inside the loop, so nothing empties the queue between hits.
    for (int i = 0; i < 257; ++i) e.trigger(i % 6, 100, 0);
    uint32_t total = 0;
    for (int c = 0; c < 6; ++c) total += e.hitCount(c);
    EXPECT_EQ(total, 256u);
    EXPECT_EQ(e.hitCount(256 % 6), 256u / 6u);  // the lost one would have been channel 4's 43rd
    Engine::BusFrame out{};
    e.renderFrame(out);
    e.trigger(0, 100, 0);  // the queue is free again after the frame
    // Counts run on across frames: channel 0 took hits 0, 6, up to 252, which is 43, and this one
    // makes 44.
    EXPECT_EQ(e.hitCount(0), 44u);
}

TEST(EngineSettings, SetupValuesAreClamped) {
    // Clamped setups must still route: a note above 127 becomes 127, a chromatic
    // MIDI channel of 0 becomes 1.
    Engine e;
    e.setMidiNote(1, 300);
    e.noteOnNote(127, 50, 1);
    EXPECT_EQ(e.hitCount(1), 1u);
    e.setChromatic(3, true);
    e.setChromaticChannel(3, 0);
    e.noteOnNote(50, 50, 1);
    EXPECT_EQ(e.hitCount(3), 1u);
    e.setMidiChannel(99);  // becomes 16
    // MIDI channel 15 must be refused as well as 16 accepted; an engine left at omni would pass
    // the second check alone.
    e.noteOnNote(36, 50, 15);
    EXPECT_EQ(e.hitCount(0), 0u);
    e.noteOnNote(36, 50, 16);
    EXPECT_EQ(e.hitCount(0), 1u);
}

TEST(EngineRender, FreshEngineRendersSilence) {
    Engine e;
    Engine::BusFrame out{};
    // Silence means exact zeros on both sides of every bus, and the frame counter must advance by
    // one for each rendered frame.
    for (int f = 0; f < 2000; ++f) {
        e.renderFrame(out);
        for (const auto& bus : out) {
            ASSERT_EQ(bus[0], 0);
            ASSERT_EQ(bus[1], 0);
        }
    }
    EXPECT_EQ(e.frameCount(), 2000u);
}
