// The channel clipboard: the exact text a copy writes, copy and paste between
// channels in one undo step, texts that are not a channel, and clamping.

#include "MenuTestSupport.h"

#include "editor/ChannelClipboard.h"
#include "plugin/HostValue.h"

#include <gtest/gtest.h>

namespace {

using tavo::test::EditorFixture;

// The rows of the parameter table, for range-for.
std::vector<tavo::ParamInfo> rows() { return {tavo::paramTable(), tavo::paramTable() + tavo::kNumParams}; }

// The text of a channel written out by hand: the parameters in table order
// without echo_bpm, each as "name": value.
juce::String expectedText(const tavo::ChannelParams& p, int curve, const juce::String& name) {
    // The layout is spelled out by hand, not taken from the clipboard code, so any change to the
    // written form fails the tests that use it. The name goes in as given, which leaves the
    // escaping to the caller: a name with quotes in it must arrive with its backslashes already
    // added.
    juce::String t = "{\"format\": \"Tavo Vivor channel\", \"channel\": {";
    // An empty name leaves the key out altogether instead of writing an empty string.
    if (name.isNotEmpty()) t << "\"name\": \"" << name << "\", ";
    for (const auto& row : rows()) {
        if (row.id == tavo::Param::echo_bpm) continue;
        t << "\"" << juce::String(std::string(row.name)) << "\": " << static_cast<int>(p[row.id]) << ", ";
    }
    // The curve comes after every parameter, so each parameter can end in a comma without leaving
    // one dangling before the closing braces.
    t << "\"velocity_curve\": " << curve << "}}";
    return t;
}

TEST(ChannelClipboardText, IsOneLineInTheExactForm) {
    tavo::ChannelParams p;
    p[tavo::Param::tone_pitch] = 101;
    p[tavo::Param::echo_bpm] = 300;  // never part of a channel text
    const auto text = clipboard::text(p, 4, "Tom \"Lo\"");
    EXPECT_EQ(text, expectedText(p, 4, "Tom \\\"Lo\\\""));
    EXPECT_FALSE(text.containsChar('\n'));
    EXPECT_TRUE(text.startsWith("{\"format\": \"Tavo Vivor channel\", \"channel\": {\"name\": "));
    EXPECT_TRUE(text.endsWith("}}"));
    EXPECT_EQ(clipboard::text(tavo::ChannelParams(), 0, ""), expectedText(tavo::ChannelParams(), 0, ""));
    // Characters beyond ASCII are carried as they are, in UTF-8.
    const juce::String accented(juce::CharPointer_UTF8("Caf\xc3\xa9"));
    EXPECT_TRUE(clipboard::text(p, 0, accented).contains(accented));
}

TEST(ChannelClipboardText, RoundTripsAndRejectsWhatIsNotAChannel) {
    tavo::ChannelParams p;
    for (const auto& row : rows()) p[row.id] = row.max / 2;
    // The text does not carry echo_bpm, so the parsed channel has it at its default. Left at half
    // its maximum here, it would make the comparison of the whole channel fail.
    p[tavo::Param::echo_bpm] = tavo::ChannelParams()[tavo::Param::echo_bpm];
    const auto back = clipboard::parse(clipboard::text(p, 5, "Snare"));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->params, p);
    EXPECT_EQ(back->velocityCurve, 5);
    EXPECT_EQ(back->name, "Snare");

    // The format must match to the letter, including case and a leading space, and the channel
    // must be an object: an array, a number or a string that merely contains braces is refused.
    const char* bad[] = {
        "",
        "not json",
        "[1, 2]",
        "{\"format\": \"tavo vivor channel\", \"channel\": {}}",
        "{\"format\": \"Tavo Vivor Channel\", \"channel\": {}}",
        "{\"format\": \" Tavo Vivor channel\", \"channel\": {}}",
        "{\"format\": \"Tavo Vivor channel\", \"channel\": []}",
        "{\"format\": \"Tavo Vivor channel\", \"channel\": [{\"tone_pitch\": 3}]}",
        "{\"format\": \"Tavo Vivor channel\", \"channel\": 5}",
        "{\"format\": \"Tavo Vivor channel\", \"channel\": \"{}\"}",
        "{\"format\": \"Tavo Vivor channel\"}",
        "{\"channel\": {}}",
        "{\"format\": [\"Tavo Vivor channel\"], \"channel\": {}}",
        "{\"format\": \"Tavo Vivor channel\", \"channel\": {}",
        "{\"format\": \"Tavo Vivor user bank\", \"version\": 1, \"slots\": []}",
    };
    for (const char* text : bad) EXPECT_FALSE(clipboard::parse(text).has_value()) << text;
    // Deep nesting is refused before JUCE's parser sees it.
    juce::String deep = "{\"format\": \"Tavo Vivor channel\", \"channel\": {\"x\": ";
    for (int i = 0; i < 100000; ++i) deep << "[";
    // The brackets are never closed, so the text is invalid as well as deep. The check also needs
    // the call to return normally from 100000 levels.
    EXPECT_FALSE(clipboard::parse(deep).has_value());
}

struct ClipboardTest : EditorFixture {
    int value(int c, tavo::Param p) { return hostvalue::current(*processor->soundParams[c][static_cast<int>(p)]); }
};

TEST_F(ClipboardTest, CopyTheSecondChannelAndPasteItIntoTheFifthInOneUndoStep) {
    Kit kit;
    kit.name = "MINE";
    for (size_t c = 0; c < 6; ++c) {
        // The remainder keeps each value within 0 to the row's maximum, while the channel term
        // sets the channels apart. With id 10 and a maximum of 50, channel index 1 gets 37 % 51 =
        // 37 and index 4 gets 58 % 51 = 7.
        for (const auto& row : rows())
            kit.channels[c][row.id] = static_cast<int>((static_cast<int>(row.id) * 3 + static_cast<int>(c) * 7) % (row.max + 1));
        // A channel text leaves this parameter out, so all six channels share the default.
        // Otherwise the pasted channel could not be compared with its source as a whole.
        kit.channels[c][tavo::Param::echo_bpm] = tavo::ChannelParams()[tavo::Param::echo_bpm];
        // Curves 0 to 5, one for each channel: a paste from index 1 to index 4 has to turn curve 4
        // into curve 1.
        kit.velocityCurve[c] = static_cast<int>(c % 6);
    }
    kit.channelNames[1] = "Kick Two";
    kit.channelNames[4] = "Fifth";
    processor->loadKit(kit);
    // Set by hand after the load, so that the checks below can tell whether a paste disturbs the
    // record of where the kit came from.
    processor->presetBank = 0;
    processor->presetIndex = 3;
    // The reference is read back from the processor, not taken from the kit built above, so both
    // sides of each later comparison come from the same call.
    const auto before = processor->currentKit();

    editor->actions.copyChannel(1);
    // Here clipboard is the fixture's variable holding the copied text, not the namespace of the
    // same name.
    EXPECT_EQ(clipboard, expectedText(before.channels[1], before.velocityCurve[1], "Kick Two"));
    EXPECT_EQ(processor->currentKit(), before) << "copying changes nothing";

    const auto depth = processor->undoStack.size();
    editor->actions.pasteChannel(4);
    const auto after = processor->currentKit();
    EXPECT_EQ(processor->undoStack.size(), depth + 1);
    EXPECT_EQ(after.channels[4], before.channels[1]);
    EXPECT_EQ(after.velocityCurve[4], before.velocityCurve[1]);
    EXPECT_EQ(after.channelNames[4], "Kick Two");
    // Every channel but the target, including the one copied from.
    for (size_t c : {0u, 1u, 2u, 3u, 5u}) {
        EXPECT_EQ(after.channels[c], before.channels[c]);
        EXPECT_EQ(after.channelNames[c], before.channelNames[c]);
    }
    EXPECT_EQ(after.name, "MINE");
    EXPECT_EQ(processor->presetBank, 0);
    EXPECT_EQ(processor->presetIndex, 3);
    processor->undo();
    EXPECT_EQ(processor->currentKit(), before);
}

TEST_F(ClipboardTest, AChannelWithValuesOutOfRangeIsClampedAndItsMissingNameClearsTheTarget) {
    // Channel index 2 first gets a name and curve 4, so the empty name and curve 5 expected below
    // can only come from the paste.
    processor->beginEdit();
    processor->loadChannel(2, tavo::ChannelParams(), 4, false, juce::String("Named"));
    processor->endEdit();
    // Each number lies outside its range, two of them beyond a 32-bit int as well. Converting
    // 1e300 to int before clamping would have no defined result, so the limit has to be applied to
    // the wide value.
    clipboard = "{\"format\": \"Tavo Vivor channel\", \"channel\": {\"tone_pitch\": 999, \"level\": -5, "
                "\"velocity_curve\": 1e300, \"mute_group\": 9999999999}}";
    editor->pasteChannel(2);
    const auto kit = processor->currentKit();
    // Parameters that the text does not mention are expected at their defaults.
    tavo::ChannelParams expected;
    expected[tavo::Param::tone_pitch] = tavo::paramInfo(tavo::Param::tone_pitch).max;
    expected[tavo::Param::level] = 0;
    expected[tavo::Param::mute_group] = 1;
    EXPECT_EQ(kit.channels[2], expected);
    EXPECT_EQ(kit.velocityCurve[2], 5);
    EXPECT_EQ(kit.channelNames[2], "");

    // Without a velocity_curve key the curve is expected to be 0.
    clipboard = "{\"format\": \"Tavo Vivor channel\", \"channel\": {\"tone_pitch\": 999}}";
    editor->pasteChannel(3);
    expected = tavo::ChannelParams();
    expected[tavo::Param::tone_pitch] = tavo::paramInfo(tavo::Param::tone_pitch).max;
    EXPECT_EQ(processor->currentKit().channels[3], expected);
    EXPECT_EQ(processor->currentKit().velocityCurve[3], 0);
}

TEST_F(ClipboardTest, PastingAnythingElseDoesNothing) {
    const char* texts[] = {
        "",
        "hello",
        "{\"format\": \"TAVO VIVOR CHANNEL\", \"channel\": {\"tone_pitch\": 3}}",
        "{\"format\": \"Tavo Vivor channel\", \"channel\": [1, 2, 3]}",
        "{\"format\": \"Tavo Vivor channel\", \"channel\": 12}",
    };
    const auto before = processor->currentKit();
    for (const char* t : texts) {
        clipboard = t;
        editor->pasteChannel(0);
        EXPECT_EQ(processor->currentKit(), before) << t;
        // A refused text must not leave an empty undo step behind either.
        EXPECT_FALSE(processor->canUndo()) << t;
    }
    // Indexes outside the six channels change nothing either.
    editor->copyChannel(0);
    editor->pasteChannel(6);
    editor->pasteChannel(-1);
    EXPECT_EQ(processor->currentKit(), before);
}

}  // namespace
