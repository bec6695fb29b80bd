// Tavo Vivor Single's chrome: the status strip's one block (clicks and tooltips),
// the header without page tabs and with the sounds tooltip, the name entry for
// channel 1 alone, and the Context without mute and solo, whose look-ups reach the
// one channel's parameters from any channel number.

#include "tests/editor/MenuTestSupport.h"

#include "plugin/HostParams.h"

#include <gtest/gtest.h>

namespace {

using tavo::test::EditorFixture;
using tavo::test::mouseAt;

// The single edition's Context answers no mute or solo question.
template <class C>
constexpr bool hasMuted = requires(const C& c) { c.muted(0); };
template <class C>
constexpr bool hasTag = requires(const C& c) { c.tag(0); };
// Both checks run at compile time, so a muted or tag member callable with a channel number on
// ui::Context stops the build instead of failing a test. The requires expressions sit inside
// templates because there a missing member makes the answer false, while outside one it would be a
// compile error.
static_assert(!hasMuted<ui::Context> && !hasTag<ui::Context>);

struct SingleChromeTest : EditorFixture {
    ui::StatusStrip& strip() { return editor->getContent().statusStrip; }
    ui::Header& header() { return editor->getContent().header; }
    // Folds six counters into one number that still shows which channel was hit: a request on the
    // first channel adds 1, one on another channel adds 1000. A click that played the second
    // channel by mistake would give a difference of 1000 where the case expects 1.
    int plays() const {
        int sum = 0;
        for (int c = 0; c < 6; ++c) sum += processor->playRequests[c].load() * (c == 0 ? 1 : 1000);
        return sum;
    }
};

TEST_F(SingleChromeTest, StripClicksPlayOnTheButtonAndDoNothingBeside) {
    int shownPages = 0;
    editor->actions.showPage = [&](int) { ++shownPages; };
    struct Case {
        juce::Point<float> at;
        int plays;  // channel 1's play requests (channels 2 to 6 count 1000 each)
        const char* what;
    };
    const Case cases[] = {
        {{280, 20}, 1, "the play button"},
        {{267, 6}, 1, "the button area's corner"},
        {{291, 38}, 1, "the button area's far corner"},
        {{292, 20}, 0, "just right of the button"},
        {{300, 20}, 0, "the meter"},
        {{265, 20}, 0, "just left of the button"},
        {{440, 20}, 0, "where the second block was"},
        {{446, 20}, 0, "where the second play button was"},
        {{1100, 20}, 0, "where the sixth block was"},
    };
    // The counters keep growing from case to case, so the difference across one click is compared
    // and not the total: the third case starts at 2 and ends at 3. The points fix the button's
    // right edge between x 291 and 292, and its left edge between 265 and 267.
    for (const auto& c : cases) {
        const int before = plays();
        strip().mouseUp(mouseAt(strip(), c.at));
        EXPECT_EQ(plays() - before, c.plays) << c.what;
    }
    // Checked before the MENU click below, so that the single menu counted there can have come
    // from that click alone.
    EXPECT_EQ(shownPages, 0);
    EXPECT_TRUE(menus.empty());
    // The MENU button is unchanged.
    strip().mouseUp(mouseAt(strip(), {40, 20}));
    EXPECT_EQ(menus.size(), 1u);
}

TEST_F(SingleChromeTest, StripTooltips) {
    struct Case {
        juce::Point<float> at;
        juce::String tip;
    };
    const Case cases[] = {
        {{280, 20}, "Play the sound"},
        {{300, 20}, ""},
        {{446, 20}, ""},
        {{500, 20}, ""},
        {{40, 20}, "Presets, import, check for updates"},
        {{1340, 20}, "Lights when an output reaches full scale. Click to clear"},
    };
    for (const auto& c : cases) {
        // getTooltip takes no position, so the pointer's place is put straight into mousePos,
        // without a mouse move event.
        strip().mousePos = c.at;
        EXPECT_EQ(strip().getTooltip(), c.tip) << c.at.toString();
    }
}

TEST_F(SingleChromeTest, TheHeaderHasNoTabs) {
    int shownPages = 0;
    editor->actions.showPage = [&](int) { ++shownPages; };
    auto& h = header();
    auto& repaints = tavo::test::countRepaints(h);
    // A copy taken before the clicks, so the comparison after the loop shows whether one of them
    // stepped to another kit.
    const auto kit = processor->currentKit();
    for (int n = 0; n < 7; ++n) {
        // Clearing here ties the repaint count to this one click. Without it the repaint from
        // position 0 would satisfy the check for the six positions after it.
        repaints.clear();
        const auto at = h.navTab(n).getCentre();
        h.mouseDown(mouseAt(h, at));
        h.mouseUp(mouseAt(h, at));
        EXPECT_GE(repaints.count(), 1u) << n;
    }
    EXPECT_EQ(shownPages, 0);
    EXPECT_EQ(editor->page, 1);
    EXPECT_FALSE(editor->getContent().browserOpen);
    EXPECT_EQ(processor->currentKit().channels, kit.channels);
    EXPECT_FALSE(processor->canUndo());
}

TEST_F(SingleChromeTest, HeaderTooltipsSpeakOfSounds) {
    auto& h = header();
    editor->timerCallback();
    const juce::String tip = "Click to browse and hear the sounds. Drag up or down, or scroll, to step through them";
    struct Case {
        const char* what;
        bool changed;
        juce::String tip;
    };
    const Case cases[] = {
        {"unchanged", false, tip},
        {"changed", true, tip + ". The dot: changed since it was loaded"},
    };
    for (const auto& c : cases) {
        // The callback refers to the current row of cases and stays installed after the loop, so
        // it depends on that array being alive. Keep cases declared outside the loop, at the level
        // of the test body.
        editor->actions.kitChanged = [&c] { return c.changed; };
        EXPECT_EQ(h.tooltipAt(h.nameArea().getCentre()), c.tip) << c.what;
    }
    for (int n = 0; n < 7; ++n) EXPECT_EQ(h.tooltipAt(h.navTab(n).getCentre()), "") << n;
    EXPECT_EQ(h.tooltipAt(h.prevArea().getCentre()), "Previous preset");
}

TEST_F(SingleChromeTest, TheNameEntryEditsChannelOneAlone) {
    auto& page = *editor->getContent().channelPages.front();
    processor->channelNames[0] = "Kick";
    struct Case {
        int channel;
        juce::String shown;
        juce::String typed;
        juce::String stored;  // channel 1's name afterwards
    };
    const Case cases[] = {
        {0, "Kick", "  big   boom  ", Kit::cleanChannelName("  big   boom  ")},
        {3, "", "other", Kit::cleanChannelName("  big   boom  ")},
        {-1, "", "minus", Kit::cleanChannelName("  big   boom  ")},
    };
    // The rows build on each other. Row one renames the channel, and the rows for 3 and -1 then
    // expect that same cleaned name, because what they type must be dropped. They also expect an
    // empty entry, not the name of the first channel.
    for (const auto& c : cases) {
        const auto names = processor->channelNames;
        page.nameEntry.open(page, {24, 134, 212, 30}, 24.0f, editor->context, c.channel);
        ASSERT_TRUE(page.nameEntry.isOpen());
        EXPECT_EQ(page.nameEntry.editor->getText(), c.shown) << c.channel;
        page.nameEntry.editor->setText(c.typed, false);
        // Calls the editor's return handler directly, which commits the text without a key event
        // or keyboard focus.
        page.nameEntry.editor->onReturnKey();
        EXPECT_EQ(processor->channelNames[0], c.stored) << c.channel;
        for (size_t other = 1; other < 6; ++other) EXPECT_EQ(processor->channelNames[other], names[other]) << c.channel;
        tavo::test::pumpMessages(5);
    }
    // Three entries were opened and committed, yet one step is expected: the commits for channels
    // 3 and -1 must leave the undo stack alone as well as the names.
    EXPECT_EQ(processor->undoStack.size(), 1u) << "only the real rename is an undo step";
}

TEST_F(SingleChromeTest, ParamLooksUpBareIdsFromAnyChannel) {
    auto& context = editor->context;
    const int indices[] = {static_cast<int>(tavo::Param::tone_wave), static_cast<int>(tavo::Param::level),
                           static_cast<int>(tavo::Param::pan), tavo::host::kMasterLevel, tavo::host::kEchoTempo};
    // Channel 0's answer is the reference, and the others must return the very same pointer, not
    // just an equal parameter. The -1 covers callers that have no channel, and 5 is the highest
    // index of the six-channel arrays.
    for (const int index : indices) {
        auto* zero = context.param(0, index);
        ASSERT_NE(zero, nullptr) << index;
        for (const int channel : {-1, 1, 3, 5}) EXPECT_EQ(context.param(channel, index), zero) << channel << "/" << index;
    }
    EXPECT_EQ(context.param(0, static_cast<int>(tavo::Param::tone_wave))->getParameterID(), "tone_wave");
    // The parameters this edition does not have answer null, and are cached.
    for (const int index : {tavo::host::kMute, tavo::host::kSolo, static_cast<int>(tavo::Param::echo_bpm), 999}) {
        EXPECT_EQ(context.param(3, index), nullptr) << index;
        // A cached null and a missing entry would both read as null, so the key itself is counted.
        // One entry under channel 3's key shows that the failed look-up was remembered.
        EXPECT_EQ(context.cache.count(ui::Context::cacheKey(3, index)), 1u) << index;
    }
}

}  // namespace
