// The status strip: its clicks (play buttons, channel blocks, clip light, menu), the
// master level text, and the meter positions the refresh timer computes from peaks and
// channel levels.

#include "EditorTestSupport.h"

#include "plugin/HostValue.h"

#include <gtest/gtest.h>

namespace {

using tavo::test::mouseAt;

// Calls the strip's mouse and tooltip handlers directly and advances the editor's refresh by hand
// through timerCallback(). Clicks travel from the strip to the processor's play requests or the
// editor's page. Peaks and the clip flag travel the other way, from the processor through a tick
// into the strip's meters and its shown state, so a test must tick before it reads those.
struct StatusStripTest : ::testing::Test {
    StatusStripTest() : editor(processor), strip(editor.getContent().statusStrip) {}

    void click(juce::Point<float> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier) {
        strip.mouseUp(mouseAt(strip, p, mods));
    }
    void setParam(int channel, int index, int value) {
        auto* p = editor.context.param(channel, index);
        ASSERT_NE(p, nullptr);
        // The value is in the parameter's own units, such as 50, not JUCE's normalised 0 to 1.
        hostvalue::write(*p, value);
    }

    // Members are built in this order and destroyed in reverse: the editor needs a living
    // processor, and the strip belongs to the editor.
    PluginProcessor processor;
    PluginEditor editor;
    ui::StatusStrip& strip;
};

TEST_F(StatusStripTest, PlayButtonPlaysWithoutChangingThePage) {
    for (int i = 0; i < 6; ++i) {
        click(ui::StatusStrip::playArea(i).getCentre());
        click(ui::StatusStrip::playArea(i).getTopLeft());  // the edges belong to the button
        // The clicks at the centre and at the corner add up to 2.
        EXPECT_EQ(processor.playRequests[i].load(), 2) << i;
        EXPECT_EQ(editor.page, 0);
    }
    // A JUCE rectangle contains its left and top edges but not its right and bottom ones, so this
    // point falls to block 2, whose page is 3.
    click(ui::StatusStrip::playArea(2).getBottomRight());  // the far edge does not
    EXPECT_EQ(processor.playRequests[2].load(), 2);
    EXPECT_EQ(editor.page, 3) << "it belongs to the block";
}

TEST_F(StatusStripTest, BlockClickShowsTheChannelPage) {
    for (int i = 0; i < 6; ++i) {
        click({ui::StatusStrip::blockArea(i).getX() + 100.0f, 30.0f});
        EXPECT_EQ(editor.page, i + 1);
        EXPECT_TRUE(editor.getContent().channelPages[static_cast<size_t>(i)]->isVisible());
    }
    for (auto& r : processor.playRequests) EXPECT_EQ(r.load(), 0);
    // The page changes with the click, but shown follows only at the next tick.
    editor.timerCallback();
    EXPECT_EQ(strip.shown.page, 6);
}

TEST_F(StatusStripTest, RightClicksDragsAndEmptyPlacesDoNothing) {
    click(ui::StatusStrip::playArea(0).getCentre(), tavo::test::rightButton());
    click(ui::StatusStrip::blockArea(1).getCentre(), tavo::test::rightButton());
    // A release on the block after a drag that began 30 pixels to its left.
    strip.mouseUp(mouseAt(strip, ui::StatusStrip::blockArea(2).getCentre(), juce::ModifierKeys::leftButtonModifier, true,
                          ui::StatusStrip::blockArea(2).getCentre().translated(-30, 0)));
    click({150.0f, 20.0f});  // the update notice's place while there is no newer version
    click({1230.0f, 20.0f});
    EXPECT_EQ(editor.page, 0);
    EXPECT_EQ(processor.playRequests[0].load(), 0);
    strip.mousePos = {150.0f, 20.0f};
    EXPECT_EQ(strip.getTooltip(), "");
}

TEST_F(StatusStripTest, ClickOnTheLitClipLightTurnsItOff) {
    processor.clipped.store(true);
    editor.timerCallback();
    // clipUntil is a deadline on this millisecond clock; the light has to stay on for more than a
    // second.
    EXPECT_GT(strip.clipUntil, juce::Time::getMillisecondCounterHiRes() + 1000.0);
    EXPECT_TRUE(strip.shown.clip);
    click(ui::StatusStrip::clipArea().getCentre());
    EXPECT_EQ(strip.clipUntil, 0.0);
    // The light staying off also shows that the first tick took the processor's flag, which would
    // otherwise light it again.
    editor.timerCallback();
    EXPECT_FALSE(strip.shown.clip);
}

TEST_F(StatusStripTest, Tooltips) {
    struct Case {
        juce::Point<float> at;
        const char* tip;
    };
    const Case cases[] = {
        {{30, 20}, "Presets, import, check for updates"},
        {{1340, 20}, "Lights when an output reaches full scale. Click to clear"},
        {ui::StatusStrip::playArea(0).getCentre(), "Play channel 1"},
        {ui::StatusStrip::playArea(5).getCentre(), "Play channel 6"},
        {{ui::StatusStrip::blockArea(3).getX() + 90, 10}, "Show channel 4"},
        {{1230, 20}, ""},
    };
    for (const auto& c : cases) {
        strip.mousePos = c.at;
        EXPECT_EQ(strip.getTooltip(), c.tip);
    }
}

void setParamOn(PluginEditor& e, int channel, int index, int value) {
    auto* p = e.context.param(channel, index);
    ASSERT_NE(p, nullptr);
    hostvalue::write(*p, value);
}

TEST(StatusStripText, MasterLevel) {
    // The texts fit 40 * log10(value / 127): 64 gives -11.9 and 1 gives -84.2. Zero and below have
    // no logarithm and read OFF.
    const std::pair<int, const char*> cases[] = {{0, "OFF"}, {-5, "OFF"}, {127, "0.0 dB"}, {64, "-11.9 dB"}, {1, "-84.2 dB"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(ui::StatusStrip::masterText(value), text) << value;
}

TEST_F(StatusStripTest, MeterPositionsFromPeaksAndLevels) {
    struct Case {
        const char* what;
        int level;
        float peak;
        bool mute;
        float expected;
    };
    // The expected position is (dB + 48) / 48, held at 0 from below, with the peak first scaled by
    // (level / 50) squared. Level 25 gives 0.25, which is -12.04 dB and a position of about 0.749.
    const Case cases[] = {
        {"full scale at level 50", 50, 1.0f, false, 1.0f},
        {"-48 dB is empty", 50, 0.0039f, false, 0.0f},
        {"-24 dB is half", 50, 0.0630957f, false, 0.5f},
        {"level 0 is empty", 0, 1.0f, false, 0.0f},
        {"a quarter of full scale at full level", 50, 0.25f, false, (20.0f * std::log10(0.25f) + 48.0f) / 48.0f},
        {"level 25 takes a quarter of the peak", 25, 1.0f, false, (20.0f * std::log10(0.25f) + 48.0f) / 48.0f},
        {"muted is empty", 50, 1.0f, true, 0.0f},
    };
    for (const auto& c : cases) {
        // A new processor for each case, because a meter falls slowly and a full one would hide
        // the next case's lower value.
        PluginProcessor p;
        PluginEditor e(p);
        auto& s = e.getContent().statusStrip;
        setParamOn(e, 2, 15, c.level);
        if (c.mute) setParamOn(e, 2, tavo::host::kMute, 1);
        p.meter[2].store(c.peak);
        e.timerCallback();
        EXPECT_NEAR(s.meters[2], c.expected, 1e-4f) << c.what;
        EXPECT_EQ(p.meter[2].load(), 0.0f) << "the peak is taken";
        EXPECT_EQ(s.shown.meters[2], s.meters[2]);
    }
}

TEST_F(StatusStripTest, MetersFallByThreeHundredthsPerTick) {
    processor.meter[0].store(1.0f);
    setParam(0, 15, 50);
    // Index 6 is the master's peak, after the channels' 0 to 5.
    processor.meter[6].store(1.0f);
    editor.timerCallback();
    EXPECT_EQ(strip.meters[0], 1.0f);
    EXPECT_EQ(strip.masterMeter, 1.0f);
    // The first tick took the peaks, so with no new ones both meters fall from 1.0 to 0.97.
    editor.timerCallback();
    EXPECT_NEAR(strip.meters[0], 0.97f, 1e-6f);
    EXPECT_NEAR(strip.masterMeter, 0.97f, 1e-6f);
    setParam(0, tavo::host::kMute, 1);  // a muted meter falls from where it was
    editor.timerCallback();
    EXPECT_NEAR(strip.meters[0], 0.94f, 1e-6f);
    // From 0.94 the meters need 32 ticks to reach the bottom; the rest show that they stop at
    // exactly 0.
    for (int t = 0; t < 40; ++t) editor.timerCallback();
    EXPECT_EQ(strip.meters[0], 0.0f);
    EXPECT_EQ(strip.masterMeter, 0.0f);
}

}  // namespace
