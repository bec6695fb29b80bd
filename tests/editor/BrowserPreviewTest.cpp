// Previews from the browser reach the audio: a kit or a sound played on the
// main bus beside the loaded kit, which stays as it was; the preview switch
// silencing them at once; a waiting preview replaced before the audio thread
// took it freed on the message thread, while the audio thread neither
// allocates nor frees.

#include "tests/support/BrowserFixture.h"
#include "tests/plugin/ProcessorTestSupport.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

namespace {

using tavo::test::BrowserRig;
using Tab = ui::Browser::Tab;

struct Audio {
    float peak = 0.0f;
    size_t allocations = 0;
    size_t frees = 0;
};

// Runs blocks of the processor and returns the main bus's peak, with what the
// audio thread allocated and freed meanwhile.
Audio run(PluginProcessor& p, int blocks) {
    Audio a;
    for (int i = 0; i < blocks; ++i) {
        juce::AudioBuffer<float> buffer(std::max(p.getTotalNumOutputChannels(), 2), 512);
        juce::MidiBuffer midi;
        {
            tavo::test::ScopedAllocationCounter counter;
            p.processBlock(buffer, midi);
            a.allocations += counter.allocations();
            a.frees += counter.frees();
        }
        a.peak = std::max({a.peak, tavo::test::peakOf(buffer, 0), tavo::test::peakOf(buffer, 1)});
    }
    return a;
}

class BrowserPreview : public ::testing::TestWithParam<Tab> {
protected:
    void SetUp() override {
        tavo::test::removeUserBank();
        tavo::test::prepare(rig.processor);
        run(rig.processor, 2);
        rig.browser->open(GetParam(), 0);
        rig.browser->setFilter({});
    }
    void TearDown() override { tavo::test::removeUserBank(); }

    BrowserRig rig;
};

TEST_P(BrowserPreview, SoundsOnTheMainBusWhileTheLoadedKitStays) {
    auto& p = rig.processor;
    const Kit before = p.currentKit();
    const int bank = p.presetBank;
    ASSERT_EQ(run(p, 4).peak, 0.0f);  // nothing plays the kit itself

    EXPECT_TRUE(tavo::test::press(*rig.browser, juce::KeyPress::downKey));
    ASSERT_NE(p.pendingPreview.load(), nullptr);
    const Audio heard = run(p, 60);
    EXPECT_GT(heard.peak, 0.001f);
    EXPECT_EQ(heard.allocations, 0u);
    EXPECT_EQ(heard.frees, 0u);
    EXPECT_EQ(p.currentKit(), before);
    EXPECT_EQ(p.presetBank, bank);
    EXPECT_TRUE(p.undoStack.empty());
}

TEST_P(BrowserPreview, TheSwitchOffSilencesThemAtOnce) {
    auto& p = rig.processor;
    auto& b = *rig.browser;
    tavo::test::press(b, juce::KeyPress::spaceKey);
    ASSERT_GT(run(p, 6).peak, 0.001f);

    tavo::test::click(b, b.previewX() + 20, 30);
    EXPECT_FALSE(b.previewOn);
    EXPECT_EQ(rig.log.previewSwitch, std::vector<bool>{false});
    EXPECT_EQ(p.pendingPreview.load(), nullptr);
    run(p, 2);  // a fade of 256 engine frames, well inside two blocks
    EXPECT_EQ(run(p, 20).peak, 0.0f);

    // Clicks and keys now play nothing.
    tavo::test::press(b, juce::KeyPress::downKey);
    tavo::test::press(b, juce::KeyPress::spaceKey);
    EXPECT_EQ(p.pendingPreview.load(), nullptr);
    EXPECT_EQ(run(p, 20).peak, 0.0f);

    // Back on: the next key plays again.
    tavo::test::click(b, b.previewX() + 20, 30);
    EXPECT_TRUE(b.previewOn);
    EXPECT_EQ(rig.log.previewSwitch, (std::vector<bool>{false, true}));
    tavo::test::press(b, juce::KeyPress::upKey);
    EXPECT_GT(run(p, 30).peak, 0.001f);
}

TEST_P(BrowserPreview, AWaitingPreviewReplacedIsFreedOnTheMessageThread) {
    auto& p = rig.processor;
    auto& b = *rig.browser;
    tavo::test::press(b, juce::KeyPress::downKey);
    PluginProcessor::PreviewVoice* first = p.pendingPreview.load();
    ASSERT_NE(first, nullptr);
    size_t freed = 0;
    {
        tavo::test::ScopedAllocationCounter counter;
        tavo::test::press(b, juce::KeyPress::downKey);  // before any block took the first
        freed = counter.frees();
    }
    PluginProcessor::PreviewVoice* second = p.pendingPreview.load();
    EXPECT_NE(second, first);
    EXPECT_GT(freed, 0u);  // the first voice and its engine, here on the message thread

    const Audio a = run(p, 40);
    EXPECT_EQ(p.activePreviews[0], second);
    EXPECT_EQ(a.allocations, 0u);
    EXPECT_EQ(a.frees, 0u);
    EXPECT_GT(a.peak, 0.001f);
}

INSTANTIATE_TEST_SUITE_P(BothTabs, BrowserPreview, ::testing::Values(Tab::kits, Tab::sounds),
                         [](const auto& tabInfo) { return tabInfo.param == Tab::kits ? "kits" : "sounds"; });

}  // namespace
