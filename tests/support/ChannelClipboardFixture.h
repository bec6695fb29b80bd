#pragma once
// One channel as the channel clipboard carries it between the two programs: its
// values, velocity curve and name, and the exact texts a copy of it writes
// (tests/support/clipboard/*.txt, with and without the name). Tavo Vivor's
// editor suite and Tavo Vivor Single's suite each check their program against
// the same texts, both ways: what a copy writes must be those bytes, and pasting
// those bytes must give the channel back. So a channel copied in either program
// pastes into the other unchanged.
//
// The texts are kept as files, not built by the tests, so that a change of the
// format in one program's code cannot pass by changing the expectation with it.

#include "tests/editor/MenuTestSupport.h"

#include "engine/core/ParamTable.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tavo::test::sharedclipboard {

// Every parameter at a value within its range and above 0, mostly apart from its
// neighbours' (echo_bpm, which no channel text holds, at its default), so a value
// put under another key shows.
inline tavo::ChannelParams params() {
    tavo::ChannelParams p;
    for (const auto* row = tavo::paramTable(); row != tavo::paramTable() + tavo::kNumParams; ++row)
        if (row->id != tavo::Param::echo_bpm && row->max > 0)
            p[row->id] = 1 + (static_cast<int>(row->id) * 7 + 3) % row->max;
    return p;
}

inline constexpr int kVelocityCurve = 3;

struct Case {
    const char* file;      // the text under tests/support/clipboard/
    juce::String name;     // the channel's name as the program holds it
    juce::String pasted;   // the name the channel has after pasting the text
};

// A name with a quote and a letter beyond ASCII; one of blanks only, which is no
// name, so it writes the same text as the empty one.
inline std::vector<Case> cases() {
    const juce::String named(juce::CharPointer_UTF8("Rim \"Lo\" Caf\xc3\xa9"));
    return {
        {"channel-named.txt", named, named},
        {"channel-unnamed.txt", "", ""},
        {"channel-unnamed.txt", "   ", ""},
    };
}

// The bytes of a shared text, as stored.
inline std::string bytesOf(const char* file) {
    std::ifstream in(std::string(TAVO_SOURCE_DIR) + "/tests/support/clipboard/" + file, std::ios::binary);
    EXPECT_TRUE(in.good()) << file;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives `channel` of the fixture's processor the shared values and `name`.
inline void loadShared(EditorFixture& f, int channel, const juce::String& name) {
    f.processor->beginEdit();
    f.processor->loadChannel(channel, params(), kVelocityCurve, false, name);
    f.processor->endEdit();
}

// Copying `channel` holding the shared values writes exactly the shared text.
inline void expectCopiesWriteTheSharedTexts(EditorFixture& f, int channel) {
    for (const auto& c : cases()) {
        loadShared(f, channel, c.name);
        f.clipboard = "left over";
        f.editor->copyChannel(channel);
        EXPECT_EQ(f.clipboard.toStdString(), bytesOf(c.file)) << c.file << " for the name \"" << c.name << "\"";
    }
}

// Pasting the shared text into `channel` gives it the shared values, curve and
// name, and is one undo step.
inline void expectTheSharedTextsPaste(EditorFixture& f, int channel) {
    for (const auto& c : cases()) {
        f.processor->beginEdit();
        f.processor->loadChannel(channel, tavo::ChannelParams(), 0, false, juce::String("Before"));
        f.processor->endEdit();
        const auto depth = f.processor->undoStack.size();
        const auto text = bytesOf(c.file);
        f.clipboard = juce::String::fromUTF8(text.data(), static_cast<int>(text.size()));
        f.editor->pasteChannel(channel);
        const auto kit = f.processor->currentKit();
        const auto ci = static_cast<size_t>(channel);
        EXPECT_EQ(kit.channels[ci], params()) << c.file;
        EXPECT_EQ(kit.velocityCurve[ci], kVelocityCurve) << c.file;
        EXPECT_EQ(kit.channelNames[ci], c.pasted) << c.file;
        EXPECT_EQ(f.processor->undoStack.size(), depth + 1) << c.file;
    }
}

}  // namespace tavo::test::sharedclipboard
