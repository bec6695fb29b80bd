// The browser inside the editor: opened and closed by the actions table and by
// its own CLOSE and Escape, loading through the editor's host callbacks (one
// undo step each, with the kit's source), and its preview switch kept in
// "Interface.settings".

#include "EditorTestSupport.h"
#include "editor/KitLoading.h"

#include <gtest/gtest.h>

namespace {

using Tab = ui::Browser::Tab;

// Runs a whole PluginEditor over a PluginProcessor and reads the results from the browser, the
// content and the processor's public state. Input goes in through the actions table, the browser's
// own key and mouse handlers, or its host callbacks. The settings file and the USER bank file are
// on disk and outlive a test, so the fixture deletes both before and after each one. A test that
// needs stored data therefore writes it itself, before it builds the editor that is to read it.
struct BrowserInEditorTest : ::testing::Test {
    BrowserInEditorTest() {
        editorsettings::file().deleteFile();
        UserBank::file().deleteFile();
    }
    ~BrowserInEditorTest() override {
        editorsettings::file().deleteFile();
        UserBank::file().deleteFile();
    }
};

TEST_F(BrowserInEditorTest, ActionsOpenItOnTheirTabForTheirChannel) {
    PluginProcessor processor;
    PluginEditor editor(processor);
    auto& content = editor.getContent();
    auto& browser = content.browser;
    struct Case {
        int page;
        bool sounds;  // browseSounds, else toggleBrowser
        int channel;  // browseSounds' channel
        Tab tab;
        int expectedChannel;
        int top;  // y of the browser in the content
    };
    // Page 0 leaves channel 0 selected and pages from 1 up select channel page - 1, so page 3
    // gives 2. Channel 9 is past the last index and is expected to end at 5. The top is 152 on
    // page 0 and 138 on the channel pages.
    const Case cases[] = {{0, false, 0, Tab::kits, 0, 152},  {3, false, 0, Tab::kits, 2, 138},
                          {6, false, 0, Tab::kits, 5, 138},  {0, true, 3, Tab::sounds, 3, 152},
                          {2, true, 5, Tab::sounds, 5, 138}, {2, true, 9, Tab::sounds, 5, 138}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.page) + (c.sounds ? " sounds" : " kits"));
        // One editor serves all the cases and the browser is still open from the previous one.
        // Changing the page has to close it, or the toggle that follows would close it instead of
        // opening it.
        editor.actions.showPage(c.page);
        if (c.sounds)
            editor.actions.browseSounds(c.channel, nullptr);
        else
            editor.actions.toggleBrowser(nullptr);
        EXPECT_TRUE(content.browserOpen);
        EXPECT_TRUE(browser.isVisible());
        EXPECT_EQ(browser.tab, c.tab);
        EXPECT_EQ(browser.channel, c.expectedChannel);
        EXPECT_EQ(editor.page, c.page);
        EXPECT_EQ(browser.getBounds(), juce::Rectangle<int>(0, c.top, 1440, 900 - c.top));
        EXPECT_FALSE(browser.rows.empty());
        EXPECT_GE(browser.cursor, 0);
    }
}

TEST_F(BrowserInEditorTest, ClosingStopsThePreviewsAndBringsThePageBack) {
    PluginProcessor processor;
    PluginEditor editor(processor);
    auto& content = editor.getContent();
    auto& browser = content.browser;

    // Closed already: the host's close stops nothing.
    browser.previewOn = true;
    // Opened directly on the browser, not through the actions, so the content's browserOpen stays
    // false and the host's close finds nothing to do.
    browser.open(Tab::kits, 0);
    browser.preview(browser.cursor);
    ASSERT_NE(processor.pendingPreview.load(), nullptr);
    browser.host.close();
    EXPECT_NE(processor.pendingPreview.load(), nullptr);

    editor.actions.toggleBrowser(nullptr);
    ASSERT_TRUE(content.browserOpen);
    browser.preview(browser.cursor);
    EXPECT_TRUE(browser.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_FALSE(content.browserOpen);
    EXPECT_FALSE(browser.isVisible());
    EXPECT_TRUE(content.kitPage->isVisible());
    // No audio block runs in this test, so a waiting preview can only go away because closing
    // dropped it; stopPreviews likewise stays set to be read.
    EXPECT_EQ(processor.pendingPreview.load(), nullptr);
    EXPECT_TRUE(processor.stopPreviews.load());

    // The toggle closes the same way; CLOSE in the top band too.
    editor.actions.showPage(2);
    editor.actions.toggleBrowser(nullptr);
    browser.preview(browser.cursor);
    editor.actions.toggleBrowser(nullptr);
    EXPECT_FALSE(content.browserOpen);
    EXPECT_EQ(processor.pendingPreview.load(), nullptr);
    // Channel pages are stored from 0 while page numbers start at 1 for channels, so page 2 is
    // channelPages[1].
    EXPECT_TRUE(content.channelPages[1]->isVisible());
    editor.actions.toggleBrowser(nullptr);
    browser.mouseUp(tavo::test::mouseAt(browser, {1400.0f, 30.0f}));
    EXPECT_FALSE(content.browserOpen);
}

TEST_F(BrowserInEditorTest, LoadsAreOneUndoStepAndTheHeaderShowsTheKit) {
    UserBank bank;
    Kit seven;
    seven.name = "SEVEN";
    seven.channelNames[0] = "Boom";
    seven.channels[0][tavo::Param::tone_pitch] = 77;
    bank.slots[7] = seven;
    UserBank::file().getParentDirectory().createDirectory();
    // The bank has to be on disk before the browser lists its kits, so it is written ahead of the
    // processor and the editor.
    UserBank::file().replaceWithText(bank.fileText());

    PluginProcessor processor;
    PluginEditor editor(processor);
    auto& browser = editor.getContent().browser;
    editor.actions.toggleBrowser(nullptr);

    // The USER kit: a double click's load through the host, then the timer's refresh.
    const int row = browser.kitRow(100, 7);
    // Bank 100 stands for the USER bank and the index is the slot, here 7.
    ASSERT_GE(row, 0);
    const Kit before = processor.currentKit();
    browser.load(row);
    EXPECT_EQ(processor.presetBank, 100);
    EXPECT_EQ(processor.presetIndex, 7);
    EXPECT_FALSE(processor.presetRandom);
    EXPECT_EQ(processor.kitName, "SEVEN");
    EXPECT_EQ(processor.undoStack.size(), 1u);
    // Called by hand because the test runs no message loop; the header's name and the browser's
    // current row are checked after this refresh.
    editor.timerCallback();
    EXPECT_EQ(editor.getContent().header.shownName, "SEVEN");
    EXPECT_EQ(browser.currentRow, row);
    EXPECT_TRUE(editor.getContent().browserOpen) << "loading keeps the browser open";

    // A built-in kit after a random kit clears the random flag.
    processor.presetRandom = true;
    const int first = browser.firstItem();
    browser.load(first);
    EXPECT_EQ(processor.presetBank, browser.rows[static_cast<size_t>(first)].bank);
    EXPECT_FALSE(processor.presetRandom);
    EXPECT_EQ(processor.undoStack.size(), 2u);

    // A sound into channel 3 through the sounds tab: one step, the source kept.
    browser.setTab(Tab::sounds);
    browser.channel = 2;
    const int bankBefore = processor.presetBank;
    const int soundRow = browser.nextItem(browser.firstItem());
    browser.load(soundRow);
    const Sound& s = browser.sounds[static_cast<size_t>(browser.rows[static_cast<size_t>(soundRow)].item)];
    // The echo tempo is not part of a sound, so the expected values take it from the channel
    // itself and the comparison covers the other parameters.
    EXPECT_EQ(processor.currentKit().channels[2], [&] {
        tavo::ChannelParams expected = s.params;
        expected[tavo::Param::echo_bpm] = processor.currentKit().channels[2][tavo::Param::echo_bpm];
        return expected;
    }());
    EXPECT_EQ(processor.presetBank, bankBefore);
    EXPECT_EQ(processor.undoStack.size(), 3u);
    editor.timerCallback();
    // The marked row is found by values and curve, not by which row was clicked.
    EXPECT_EQ(browser.currentRow, browser.soundRow(ui::Browser::soundKey(s.params, s.velocityCurve)));

    // Three loads made three steps, so three undos lead back to the kit from before the first,
    // with no source bank (-1).
    processor.undo();
    processor.undo();
    processor.undo();
    EXPECT_EQ(processor.currentKit().channels, before.channels);
    EXPECT_EQ(processor.presetBank, -1);
}

TEST_F(BrowserInEditorTest, ThePreviewSwitchIsStoredAndReadByTheNextEditor) {
    PluginProcessor processor;
    {
        // The inner scopes destroy one editor before the next is built, so the switch has to
        // outlive the editor that changed it.
        PluginEditor editor(processor);
        auto& browser = editor.getContent().browser;
        EXPECT_TRUE(browser.previewOn) << "on when nothing is stored";
        editor.actions.toggleBrowser(nullptr);
        browser.mouseUp(tavo::test::mouseAt(browser, {browser.previewX() + 10.0f, 30.0f}));
        EXPECT_FALSE(browser.previewOn);
        EXPECT_EQ(tavo::test::readSetting("preview"), "0");
    }
    {
        PluginEditor editor(processor);
        EXPECT_FALSE(editor.getContent().browser.previewOn);
    }
    tavo::test::writeSettings("preview", true);
    PluginEditor editor(processor);
    EXPECT_TRUE(editor.getContent().browser.previewOn);
    EXPECT_EQ(tavo::test::readSetting("preview"), "1");
}

}  // namespace
