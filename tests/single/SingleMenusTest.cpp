// Tavo Vivor Single's actions and menus against a real processor and the real
// sound library: loading a sound and the source it records, stepping through the
// library, the header's name and changed dot, "Init sound" and "Init channel",
// the main and channel menus item by item, and the channel clipboard text.

#include "tests/editor/MenuTestSupport.h"

#include "content/BuiltInContent.h"
#include "engine/core/ParamTable.h"
#include "single/SoundSource.h"
#include "update/UpdateCheck.h"

#include <gtest/gtest.h>

namespace {

using tavo::test::EditorFixture;
using tavo::test::expectLines;
using tavo::test::MenuLine;

// Drives the actions and menus through the fixture's editor and judges them by what they leave in
// the processor: the source pair, channel 1's values and name, the loaded kit and the length of
// the undo stack. Library sounds are referred to by position in the list from presets::sounds(),
// and tests turn a source back into a position to see where a step landed. A menu has to be opened
// before an item is chosen, and opened again before its lines are read afresh.
const juce::String dot = juce::String(juce::CharPointer_UTF8("\xc2\xb7"));

struct SingleMenusTest : EditorFixture {
    // The pair (bank, index) that tells where the sound came from: bank 200 goes with an index
    // into the channel presets, bank 300 with a library position, and (-1, -1) stands for no
    // source.
    std::pair<int, int> source() const { return {processor->presetBank, processor->presetIndex}; }
    // A sound value of channel 1 through its host parameter, as a knob would.
    void setValue(tavo::Param p, int value) {
        // A failed ASSERT in a helper returns from the helper alone, so the calling test would
        // carry on with the value unset.
        auto* param = editor->context.param(0, static_cast<int>(p));
        ASSERT_NE(param, nullptr);
        // The host parameter takes a normalised value from 0 to 1, so the plain value is converted
        // first.
        param->setValueNotifyingHost(param->convertTo0to1(static_cast<float>(value)));
    }
    // The first library position of a sound made from a channel preset, or from a
    // kit (preset index -1).
    static int firstSound(bool fromPreset) {
        const auto& sounds = presets::sounds();
        // A sound made from a channel preset has a presetIndex of 0 or more, and one from a kit a
        // negative one; comparing that test with fromPreset lets one loop serve both searches.
        for (size_t i = 0; i < sounds.size(); ++i)
            if ((sounds[i].presetIndex >= 0) == fromPreset) return static_cast<int>(i);
        // No such sound in the library; callers assert on this before they use the result as an
        // index.
        return -1;
    }
};

TEST_F(SingleMenusTest, LoadingASoundRecordsItsSourceAsOneUndoStep) {
    const auto& sounds = presets::sounds();
    const int preset = firstSound(true);
    const int kitSound = firstSound(false);
    ASSERT_GE(preset, 0);
    ASSERT_GE(kitSound, 0);
    struct Case {
        const char* what;
        int position;  // library position, passed as the index unless noIndex
        bool noIndex;
        std::pair<int, int> source;
        juce::String name;
    };
    const auto& p = sounds[static_cast<size_t>(preset)];
    const auto& k = sounds[static_cast<size_t>(kitSound)];
    // The preset case expects the channel preset's own index and name, not the library position. A
    // kit sound has no preset index, so its position is recorded, and its shown name joins sound
    // and kit with the dot. Without a position there is no source to name, so the kit name is
    // shown.
    const Case cases[] = {
        {"from a channel preset", preset, false, {200, p.presetIndex},
         presets::channelPresets()[static_cast<size_t>(p.presetIndex)].name},
        {"from a kit", kitSound, false, {300, kitSound}, k.name + " " + dot + " " + k.kit},
        {"from a kit, no position", kitSound, true, {-1, -1}, processor->kitName},
    };
    for (const auto& c : cases) {
        const auto& sound = sounds[static_cast<size_t>(c.position)];
        // Set beforehand so that the check below proves the load clears it; starting from false
        // would prove nothing.
        processor->presetRandom = true;
        const size_t steps = processor->undoStack.size();
        // The source left by the case before, so the last case also shows a load without a
        // position wiping a recorded (300, kitSound).
        const auto before = source();
        editor->getContent().browser.host.loadSound(sound, 0, c.noIndex ? -1 : c.position);
        EXPECT_EQ(source(), c.source) << c.what;
        EXPECT_FALSE(processor->presetRandom) << c.what;
        EXPECT_EQ(processor->currentKit().channels[0], sound.params) << c.what;
        EXPECT_EQ(processor->channelNames[0], Kit::cleanChannelName(sound.channelName)) << c.what;
        // The changed dot compares against the loaded kit, so a load that failed to update it
        // would show the fresh sound as edited.
        EXPECT_EQ(processor->loadedKit.channels[0], sound.params) << c.what << ": the load is remembered";
        EXPECT_EQ(editor->actions.kitName(), c.name) << c.what;
        EXPECT_FALSE(editor->actions.kitChanged()) << c.what;
        EXPECT_EQ(processor->undoStack.size(), steps + 1) << c.what;
        // The source must travel with the undo step: if values alone went back, the header would
        // name a sound that is no longer loaded.
        processor->undo();
        EXPECT_EQ(source(), before) << c.what << ": undo takes the source back too";
        processor->redo();
        EXPECT_EQ(source(), c.source) << c.what;
    }
}

TEST_F(SingleMenusTest, SteppingWalksTheRoleOfTheLoadedSound) {
    const auto& sounds = presets::sounds();
    const auto n = static_cast<int>(sounds.size());
    ASSERT_GT(n, 2);
    // From no source the first step lands on the first or the last sound.
    editor->actions.stepPreset(1);
    // currentSound turns the recorded pair back into a library position; a forward step from no
    // source must give 0.
    EXPECT_EQ(soundsource::currentSound({processor->presetBank, processor->presetIndex}, sounds), 0);
    editor->actions.stepPreset(-1);
    const int second = soundsource::currentSound({processor->presetBank, processor->presetIndex}, sounds);
    ASSERT_GE(second, 0);
    // Stepping back from position 0 has to stay within that sound's role, so the role is checked
    // rather than an exact position.
    EXPECT_EQ(sounds[static_cast<size_t>(second)].role, sounds[0].role);

    // Clears the source again, so that a backward step now starts from nothing and must land on
    // the last position, n - 1.
    editor->initSound();
    editor->actions.stepPreset(-1);
    EXPECT_EQ(soundsource::currentSound({processor->presetBank, processor->presetIndex}, sounds), n - 1);

    // A dozen steps each way from a kick never leave the kicks.
    int kick = -1;
    // Stops at the first kick in the library, which gives the walk below a start at the edge of
    // its role.
    for (int i = 0; i < n && kick < 0; ++i)
        if (sounds[static_cast<size_t>(i)].role == "KICK") kick = i;
    ASSERT_GE(kick, 0);
    editor->getContent().browser.host.loadSound(sounds[static_cast<size_t>(kick)], 0, kick);
    // Counted from the first kick, the steps go up to 9, back to 3 and then to -4. That last one
    // points before the first kick, so the walk must handle the ends of the role as well as jumps
    // larger than one.
    for (const int delta : {1, 1, 1, 1, 1, 1, 3, -1, -1, -1, -1, -1, -1, -7}) {
        // Counted anew in each pass, because each step is expected to add its own entry.
        const size_t steps = processor->undoStack.size();
        editor->actions.stepPreset(delta);
        const int e = soundsource::currentSound({processor->presetBank, processor->presetIndex}, sounds);
        ASSERT_GE(e, 0);
        EXPECT_EQ(sounds[static_cast<size_t>(e)].role, "KICK") << delta;
        EXPECT_EQ(processor->currentKit().channels[0], sounds[static_cast<size_t>(e)].params);
        EXPECT_EQ(processor->undoStack.size(), steps + 1) << "each step is one undo step";
    }
    const size_t steps = processor->undoStack.size();
    // A step of zero is no move and must not leave an empty undo step behind.
    editor->actions.stepPreset(0);
    EXPECT_EQ(processor->undoStack.size(), steps);
}

TEST_F(SingleMenusTest, InitSoundAndInitChannelAndTheChangedDot) {
    const auto& sounds = presets::sounds();
    // A kit sound, so the source is (300, s), which the last check of this test expects back after
    // undo.
    const int s = firstSound(false);
    ASSERT_GE(s, 0);
    processor->kitName = "MY KIT";
    editor->getContent().browser.host.loadSound(sounds[static_cast<size_t>(s)], 0, s);
    ASSERT_FALSE(editor->actions.kitChanged());

    struct Case {
        const char* what;
        std::function<void()> act;
        bool changed;
    };
    // The order matters, as each case starts from the state the one before left. Init sound drops
    // the source and ends unchanged, while Init channel keeps the loaded sound as the reference,
    // so its default values count as a change.
    const Case cases[] = {
        {"a value changed", [&] { setValue(tavo::Param::tone_pitch, 3); }, true},
        {"Init sound", [&] { choose("Init sound"); }, false},
        {"renamed after Init sound", [&] { processor->channelNames[0] = "X"; }, true},
        {"Init sound again", [&] { choose("Init sound"); }, false},
        {"a sound loaded", [&] { editor->getContent().browser.host.loadSound(sounds[static_cast<size_t>(s)], 0, s); }, false},
        {"Init channel keeps the sound as the source", [&] { openChannel(0); choose("Init channel"); }, true},
    };
    for (const auto& c : cases) {
        // Init sound sits in the main menu, which must be open before choosing; the Init channel
        // case opens the channel menu itself.
        if (juce::String(c.what).startsWith("Init sound")) openMain();
        c.act();
        EXPECT_EQ(editor->actions.kitChanged(), c.changed) << c.what;
    }

    // Init sound after an edit: one undo step back to the edit, the kit name kept.
    processor->beginEdit();
    setValue(tavo::Param::tone_pitch, 9);
    processor->channelNames[0] = "EDITED";
    processor->endEdit();
    // Taken after endEdit, so the one extra entry expected below belongs to Init sound and not to
    // the edit.
    const size_t steps = processor->undoStack.size();
    openMain();
    choose("Init sound");
    EXPECT_EQ(processor->currentKit().channels[0], tavo::ChannelParams());
    EXPECT_EQ(processor->currentKit().velocityCurve[0], 0);
    EXPECT_EQ(processor->channelNames[0], "");
    EXPECT_EQ(processor->kitName, "MY KIT");
    EXPECT_EQ(source(), std::make_pair(-1, -1));
    // With no source left, the header falls back to the kit name.
    EXPECT_EQ(editor->actions.kitName(), "MY KIT");
    EXPECT_EQ(processor->undoStack.size(), steps + 1);
    processor->undo();
    EXPECT_EQ(processor->currentKit().channels[0][tavo::Param::tone_pitch], 9);
    EXPECT_EQ(processor->channelNames[0], "EDITED");
    // Init channel and the edit both left the source alone, so undo brings back the sound loaded
    // in the cases above.
    EXPECT_EQ(source(), std::make_pair(300, s));
}

TEST_F(SingleMenusTest, MainMenuItems) {
    // Read from the real setting, so the expected tick follows whatever is stored where the test
    // runs.
    const bool checking = marvikostrel::UpdateCheck::isEnabled();
    const auto site = marvikostrel::siteAddress().getDomain();
    // Each line holds text, enabled, ticked, header and separator, in that order. Undo and Redo
    // are the entries whose enabled state varies between the calls below.
    auto expected = [&](bool undo, bool redo) {
        return std::vector<MenuLine>{
            {"Browse sounds", true, false, false, false},
            {"Init sound", true, false, false, false},
            {"", true, false, false, true},
            {"Undo", undo, false, false, false},
            {"Redo", redo, false, false, false},
            {"", true, false, false, true},
            {"Tavo Vivor Single 0.9.0", true, false, true, false},
            {"Check for updates", true, checking, false, false},
            {"Visit " + site, true, false, false, false},
        };
    };
    openMain();
    expectLines(lastMenu().menu, expected(false, false));
    EXPECT_EQ(lastMenu().target, &editor->getContent().statusStrip);

    processor->beginEdit();
    setValue(tavo::Param::tone_pitch, 5);
    processor->endEdit();
    openMain();
    expectLines(lastMenu().menu, expected(true, false));
    choose("Undo");
    openMain();
    expectLines(lastMenu().menu, expected(false, true));

    // "Browse sounds" opens the sounds, and re-opens an open browser.
    for (int i = 0; i < 2; ++i) {
        // The second pass starts with the browser already open, and must end in the same state as
        // the first.
        openMain();
        choose("Browse sounds");
        EXPECT_TRUE(editor->getContent().browserOpen);
        EXPECT_EQ(editor->getContent().browser.tab, ui::Browser::Tab::sounds);
        EXPECT_FALSE(editor->getContent().channelPages.front()->isVisible());
    }
    // None of the items chosen here may have raised a message box or a file chooser.
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(choosers.empty());
}

TEST_F(SingleMenusTest, ChannelMenuItems) {
    processor->channelNames[0] = "snare 2";
    // The show flag adds the line that is offered for a channel number other than the one on
    // display.
    auto expected = [](const juce::String& header, bool show) {
        std::vector<MenuLine> lines{{header, true, false, true, false}};
        if (show) lines.push_back({"Show channel 3", true, false, false, false});
        for (const char* item : {"Play", "Rename channel..."}) lines.push_back({item, true, false, false, false});
        lines.push_back({"", true, false, false, true});
        for (const char* item : {"Browse sounds...", "Random sound", "Copy channel", "Paste channel", "Init channel"})
            lines.push_back({item, true, false, false, false});
        return lines;
    };
    openChannel(0);
    // The stored name is lower case, but the header shows it in capitals.
    expectLines(lastMenu().menu, expected("Channel 1 " + dot + " SNARE 2", false));
    // Another channel number has no name and is never shown.
    openChannel(2);
    expectLines(lastMenu().menu, expected("Channel 3", true));
    choose("Show channel 3");
    // Both page values are expected to be 1, not 3, although the item names channel 3.
    EXPECT_EQ(editor->page, 1);
    EXPECT_EQ(processor->page, 1);

    struct Case {
        int channel;
        int plays;
    };
    for (const Case c : {Case{0, 1}, Case{2, 0}}) {
        // The counter is compared by difference, so requests from an earlier case do not matter:
        // channel 1 adds one, channel 3 adds none.
        const int before = processor->playRequests[0].load();
        openChannel(c.channel);
        choose("Play");
        EXPECT_EQ(processor->playRequests[0].load() - before, c.plays) << c.channel;
        for (int other = 1; other < 6; ++other) EXPECT_EQ(processor->playRequests[other].load(), 0);
    }

    openChannel(0);
    choose("Browse sounds...");
    EXPECT_TRUE(editor->getContent().browserOpen);
    EXPECT_EQ(editor->getContent().browser.tab, ui::Browser::Tab::sounds);

    // "Random sound" draws new sound sections, keeps the name and is one undo step.
    const auto before = processor->currentKit();
    const size_t steps = processor->undoStack.size();
    openChannel(0);
    choose("Random sound");
    EXPECT_NE(processor->currentKit().channels[0], before.channels[0]);
    // The name keeps its lower case too, so the random draw has not rewritten it in any form.
    EXPECT_EQ(processor->channelNames[0], "snare 2");
    EXPECT_EQ(processor->undoStack.size(), steps + 1);
}

// The clipboard text, built here from the parameter table in its order: the six-
// channel program reads and writes exactly this.
juce::String expectedText(const tavo::ChannelParams& params, int curve, const juce::String& name) {
    juce::String text = "{\"format\": \"Tavo Vivor channel\", \"channel\": {";
    // JSON::toString adds the quotes and escapes those inside the name, so Kick "A" stays valid
    // JSON. An empty name leaves the whole field out.
    if (name.isNotEmpty()) text << "\"name\": " << juce::JSON::toString(name) << ", ";
    for (int p = 0; p < tavo::kNumParams; ++p) {
        const auto& info = tavo::paramTable()[p];
        // This one table entry is not part of the channel text, so it is skipped without
        // disturbing the order of the rest.
        if (info.id == tavo::Param::echo_bpm) continue;
        // Each value ends with a comma, which works because velocity_curve follows last and has
        // none.
        text << "\"" << juce::String(info.name.data(), info.name.size()) << "\": " << params[p] << ", ";
    }
    text << "\"velocity_curve\": " << curve << "}}";
    return text;
}

TEST_F(SingleMenusTest, CopyWritesTheSixChannelProgramsText) {
    // Two values differ from their defaults, so text written from a default channel would not
    // match.
    tavo::ChannelParams odd;
    odd[tavo::Param::tone_pitch] = 77;
    odd[tavo::Param::pan] = 3;
    struct Case {
        const char* what;
        tavo::ChannelParams params;
        int curve;
        juce::String name;
    };
    const Case cases[] = {
        {"defaults, no name", {}, 0, ""},
        {"values, curve and a name", odd, 4, "Kick \"A\""},
    };
    for (const auto& c : cases) {
        processor->beginEdit();
        processor->loadChannel(0, c.params, c.curve, false, c.name);
        processor->endEdit();
        // Emptied first, so a copy that wrote nothing could not pass on the text of the case
        // before.
        clipboard.clear();
        openChannel(0);
        choose("Copy channel");
        EXPECT_EQ(clipboard, expectedText(c.params, c.curve, Kit::cleanChannelName(c.name))) << c.what;
        EXPECT_EQ(clipboard.contains("\"name\""), c.name.isNotEmpty()) << c.what;
        EXPECT_FALSE(clipboard.containsChar('\n')) << c.what;

        // And it pastes back whole.
        processor->beginEdit();
        // Overwrites values, curve and name, so that the paste has something to undo. In the first
        // case the text holds no name, and the paste must still replace "other" with an empty one.
        processor->loadChannel(0, tavo::ChannelParams(), 1, false, juce::String("other"));
        processor->endEdit();
        openChannel(0);
        choose("Paste channel");
        EXPECT_EQ(processor->currentKit().channels[0], c.params) << c.what;
        EXPECT_EQ(processor->currentKit().velocityCurve[0], c.curve) << c.what;
        EXPECT_EQ(processor->channelNames[0], Kit::cleanChannelName(c.name)) << c.what;
    }
    // Anything else on the clipboard pastes nothing.
    const auto kit = processor->currentKit();
    // Three ways to be refused: no text, text that is not JSON, and valid JSON whose format field
    // names a kit instead of a channel.
    for (const char* text : {"", "hello", "{\"format\":\"Tavo Vivor kit\",\"channel\":{}}"}) {
        clipboard = text;
        openChannel(0);
        choose("Paste channel");
        EXPECT_EQ(processor->currentKit().channels[0], kit.channels[0]) << text;
    }
}

}  // namespace
