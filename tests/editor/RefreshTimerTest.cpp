// The refresh timer repaints only what changed: nothing over hundreds of idle ticks
// after the first, the strip alone for a hit, the header for a new kit. And the audio
// thread's block stays free of allocations with the editor open and ticking.

#include "EditorTestSupport.h"

#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

namespace {

using tavo::test::RepaintCounter;

struct RefreshTimerTest : ::testing::Test {
    RefreshTimerTest()
        : editor(processor),
          strip(tavo::test::countRepaints(editor.getContent().statusStrip)),
          header(tavo::test::countRepaints(editor.getContent().header)),
          content(tavo::test::countRepaints(editor.getContent())),
          master(tavo::test::countRepaints(editor.getContent().statusStrip.master)) {
        // Nothing may be pending from the construction.
        editor.timerCallback();
        clearAll();
    }

    void ticks(int n) {
        for (int t = 0; t < n; ++t) editor.timerCallback();
    }
    void clearAll() {
        for (auto* c : {&strip, &header, &content, &master}) c->clear();
    }

    PluginProcessor processor;
    PluginEditor editor;
    RepaintCounter &strip, &header, &content, &master;
};

TEST(RefreshTimerFirstTick, PaintsStripAndHeaderOnce) {
    PluginProcessor processor;
    PluginEditor editor(processor);
    auto& strip = tavo::test::countRepaints(editor.getContent().statusStrip);
    auto& header = tavo::test::countRepaints(editor.getContent().header);
    editor.timerCallback();
    // The strip and its master level text show for the first time.
    EXPECT_GE(strip.count(), 1u);
    EXPECT_EQ(header.count(), 1u);
    const size_t first = strip.count();
    for (int t = 0; t < 300; ++t) editor.timerCallback();
    EXPECT_EQ(strip.count(), first) << "an idle processor repaints nothing after the first tick";
    EXPECT_EQ(header.count(), 1u);
}

// The tooltip window (made with the editor, inside the content) goes at the first
// tick that finds the mouse over no component of the editor, as it is in a test
// without a window, and stays away while that lasts.
TEST(RefreshTimerTooltip, TheTooltipWindowGoesWhileTheMouseIsElsewhere) {
    PluginProcessor processor;
    PluginEditor editor(processor);
    ASSERT_NE(editor.tooltipWindow, nullptr);
    EXPECT_EQ(editor.tooltipWindow->getParentComponent(), &editor.getContent());
    auto& content = tavo::test::countRepaints(editor.getContent());
    for (int t = 0; t < 5; ++t) {
        editor.timerCallback();
        EXPECT_EQ(editor.tooltipWindow, nullptr) << t;
    }
    content.clear();
    editor.timerCallback();
    EXPECT_EQ(content.count(), 0u);
}

TEST_F(RefreshTimerTest, IdleTicksRepaintNothing) {
    ticks(400);
    EXPECT_EQ(strip.count(), 0u);
    EXPECT_EQ(header.count(), 0u);
    EXPECT_EQ(content.count(), 0u);
    EXPECT_EQ(master.count(), 0u);
}

TEST_F(RefreshTimerTest, AHitRepaintsTheStripAloneAndFlashes110Ms) {
    processor.hitCount[3].store(1);
    editor.timerCallback();
    const double now = juce::Time::getMillisecondCounterHiRes();
    EXPECT_GT(editor.context.hitUntilMs[3], now);
    EXPECT_LE(editor.context.hitUntilMs[3], now + 110.0);
    EXPECT_TRUE(strip.component.isVisible());
    EXPECT_EQ(strip.count(), 1u);
    EXPECT_TRUE(editor.getContent().statusStrip.shown.flash[3]);
    EXPECT_EQ(header.count(), 0u);
    // The content hears of the strip's repaint and of the flash band of channel 4's
    // kit column (x 850, 197 wide, at the page's top), and of nothing else.
    for (const auto& area : content.areas)
        EXPECT_TRUE(juce::Rectangle<int>(0, 0, 1440, 44).contains(area) ||
                    juce::Rectangle<int>(850, 154, 197, 6).contains(area))
            << area.toString();
    // The flash ends after 110 ms: one more repaint, then quiet again.
    juce::Thread::sleep(130);
    ticks(50);
    EXPECT_EQ(strip.count(), 2u);
    EXPECT_FALSE(editor.getContent().statusStrip.shown.flash[3]);
    EXPECT_EQ(header.count(), 0u);
}

TEST_F(RefreshTimerTest, AnEditorOpenedAfterHitsFlashesThoseChannels) {
    PluginProcessor p;
    p.hitCount[0].store(5);
    p.hitCount[4].store(1);
    PluginEditor e(p);
    e.timerCallback();
    const auto& shown = e.getContent().statusStrip.shown;
    EXPECT_EQ(shown.flash, (std::array<bool, 6>{true, false, false, false, true, false}));
}

TEST_F(RefreshTimerTest, ANewKitRepaintsTheHeader) {
    editor.actions.stepPreset(1);
    editor.timerCallback();
    EXPECT_EQ(header.count(), 1u);
    EXPECT_EQ(editor.getContent().header.shownName, processor.kitName);
    EXPECT_FALSE(editor.getContent().header.shownTitle.isEmpty());
    ticks(100);
    EXPECT_EQ(header.count(), 1u);
}

TEST_F(RefreshTimerTest, TheMasterLevelShowsInDecibels) {
    auto* p = editor.context.param(-1, tavo::host::kMasterLevel);
    ASSERT_NE(p, nullptr);
    auto& text = editor.getContent().statusStrip.master;
    EXPECT_EQ(text.valueText(), "0.0 dB");
    p->setValueNotifyingHost(p->convertTo0to1(64.0f));
    EXPECT_EQ(text.valueText(), "-11.9 dB");
    p->setValueNotifyingHost(0.0f);
    EXPECT_EQ(text.valueText(), "OFF");
    // Controls are refreshed only while they show (in a window): the header and the
    // strip do not hear of the change.
    editor.timerCallback();
    EXPECT_EQ(header.count(), 0u);
    EXPECT_EQ(strip.count(), 0u);
}

TEST_F(RefreshTimerTest, ProcessBlockAllocatesNothingWithTheEditorOpen) {
    processor.setRateAndBufferSizeDetails(48000.0, 512);
    processor.prepareToPlay(48000.0, 512);
    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);  // the first block after a start may set things up
    for (int round = 0; round < 20; ++round) {
        strip.component.mouseUp(tavo::test::mouseAt(strip.component, ui::StatusStrip::playArea(round % 6).getCentre()));
        size_t allocations = 0;
        {
            tavo::test::ScopedAllocationCounter counter;
            processor.processBlock(buffer, midi);
            allocations = counter.allocations();
        }
        EXPECT_EQ(allocations, 0u) << round;
        editor.timerCallback();
    }
    EXPECT_GT(buffer.getMagnitude(0, 0, 512) + editor.getContent().statusStrip.meters[5], 0.0f);
}

}  // namespace
