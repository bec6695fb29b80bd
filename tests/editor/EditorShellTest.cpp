// The editor shell: window size from the display and the stored width, the page it
// opens on, what it stores when it closes, the theme through "Interface.settings", and
// the layout of its content.

#include "EditorTestSupport.h"

#include <gtest/gtest.h>

namespace {

using tavo::test::ScopedWrapperType;

// Builds real editors on real processors and drives them through the actions table, setSize and
// direct timerCallback calls. State outlives an editor in three places: width and theme in the
// settings file, the page in the processor, and the current theme in the process itself. The
// constructor reads the settings, so tests write them first; the destructor stores the width and
// ends an open edit, so tests destroy the editor before checking those. The fixture resets file
// and theme around each test, not between cases looped over inside one.
struct EditorShellTest : tavo::test::FreshSettingsTest {};

TEST(EditorSize, DefaultWidthFromTheDisplay) {
    struct Case {
        double userAreaHeight;
        int width;
    };
    // The rows fit (height - 80) * 1.6, capped at 1440: 875 gives 795 * 1.6 = 1272, and 1200 would
    // give 1792 but stops at the cap. With no display the next test passes -1, which gives the
    // full 1440.
    const Case cases[] = {{875, 1272}, {980, 1440}, {1200, 1440}, {680, 960}, {-1, 1440}};
    for (const auto& c : cases) {
        EXPECT_EQ(PluginEditor::defaultWidth(c.userAreaHeight), c.width) << c.userAreaHeight;
        // Sizes below the minimum are raised when the editor applies them.
        EXPECT_GE(PluginEditor::clampWidth(PluginEditor::defaultWidth(c.userAreaHeight)), 960);
    }
    EXPECT_EQ(PluginEditor::heightFor(1272), 795);
    EXPECT_EQ(PluginEditor::heightFor(964), 602);  // 602.5 rounds to even
    EXPECT_EQ(PluginEditor::heightFor(1440), 900);
}

TEST_F(EditorShellTest, StoredWidthSizesTheWindow) {
    struct Case {
        const char* stored;  // nullptr: no key
        int width, height;
    };
    const int fallback = PluginEditor::clampWidth(PluginEditor::defaultWidth(
        juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr
            ? juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea.getHeight()
            : -1.0));
    // Stored widths are clamped to 960..2880. Text that is no number ends at the minimum like "0";
    // of these cases only the missing key leads to the display's default.
    const Case cases[] = {
        {"700", 960, 600}, {"3000", 2880, 1800}, {"5000", 2880, 1800}, {"0", 960, 600},
        {"wide", 960, 600}, {"1200", 1200, 750}, {"964", 964, 602},
        {nullptr, fallback, PluginEditor::heightFor(fallback)},
    };
    for (const auto& c : cases) {
        // Without this the nullptr case would still find the 964 of the case before it.
        editorsettings::file().deleteFile();
        if (c.stored != nullptr) tavo::test::writeSettings("width", juce::String(c.stored));
        PluginProcessor processor;
        PluginEditor editor(processor);
        EXPECT_EQ(editor.getWidth(), c.width) << (c.stored ? c.stored : "(none)");
        EXPECT_EQ(editor.getHeight(), c.height) << (c.stored ? c.stored : "(none)");
        EXPECT_FLOAT_EQ(editor.getContent().getTransform().mat00, static_cast<float>(c.width) / 1440.0f);
    }
}

TEST_F(EditorShellTest, OpensOnTheProcessorsPageCorrected) {
    const std::pair<int, int> cases[] = {{0, 0}, {3, 3}, {6, 6}, {9, 6}, {-3, 0}, {INT_MAX, 6}, {INT_MIN, 0}};
    for (const auto& [stored, expected] : cases) {
        PluginProcessor processor;
        processor.page = stored;
        PluginEditor editor(processor);
        EXPECT_EQ(editor.page, expected) << stored;
        EXPECT_EQ(processor.page, expected) << stored;
        EXPECT_FALSE(editor.getContent().browserOpen);
    }
}

TEST_F(EditorShellTest, ClosingStoresTheLastWidthOnlyInsideAWrapper) {
    {
        // Must come before the processor, which takes its wrapper type on construction. The end of
        // the block sets the type back to undefined for the processor made further down.
        ScopedWrapperType standalone(juce::AudioProcessor::wrapperType_Standalone);
        PluginProcessor processor;
        auto editor = std::make_unique<PluginEditor>(processor);
        editor->setSize(1600, 1000);
        editor.reset();
        EXPECT_EQ(tavo::test::readSetting("width"), "1600");
        // The size set while opening counts too.
        tavo::test::writeSettings("width", 1200);
        editor = std::make_unique<PluginEditor>(processor);
        // Closing writes the editor's own last width, 1200, over this value instead of keeping
        // what the file holds by then.
        tavo::test::writeSettings("width", 2000);
        editor.reset();
        EXPECT_EQ(tavo::test::readSetting("width"), "1200");
    }
    // Removes the 1200 stored above; only then does a missing file at the end prove that closing
    // wrote nothing.
    editorsettings::file().deleteFile();
    PluginProcessor processor;  // wrapper type undefined
    auto editor = std::make_unique<PluginEditor>(processor);
    editor->setSize(1600, 1000);
    editor.reset();
    EXPECT_FALSE(editorsettings::file().existsAsFile());
}

TEST_F(EditorShellTest, ThemeIsStoredAndTakenUpByASecondEditor) {
    PluginProcessor processorA, processorB;
    // Two editors play two programs sharing one file. Here they also share the current theme, so
    // the test sets it by hand to make one look out of date.
    PluginEditor a(processorA);
    PluginEditor b(processorB);
    a.actions.setTheme(ui::theme::black);
    EXPECT_EQ(ui::theme::current(), ui::theme::black);
    EXPECT_EQ(tavo::test::readSetting("theme"), "black");

    // The other program still shows red; its poll finds the file changed.
    ui::theme::set(ui::theme::red);
    // The file is looked at on every 30th tick, and b has had none yet: 29 ticks leave red, the
    // next takes black.
    for (int t = 0; t < 29; ++t) b.timerCallback();
    EXPECT_EQ(ui::theme::current(), ui::theme::red) << "the poll runs once a second";
    b.timerCallback();
    EXPECT_EQ(ui::theme::current(), ui::theme::black);

    // Its own write does not look foreign to the editor that made it.
    ui::theme::set(ui::theme::white);
    // A whole poll period, with black still in the file: had a taken its own write for a foreign
    // one, white would be gone.
    for (int t = 0; t < 30; ++t) a.timerCallback();
    EXPECT_EQ(ui::theme::current(), ui::theme::white);

    // A theme stored before an editor opens is applied while it opens; other keys survive.
    tavo::test::writeSettings("preview", false);
    tavo::test::writeSettings("theme", "white");
    // Differs from the stored white, so the check below passes only if opening the editor applied
    // the file.
    ui::theme::set(ui::theme::red);
    PluginProcessor processorC;
    PluginEditor c(processorC);
    EXPECT_EQ(ui::theme::current(), ui::theme::white);
    c.actions.setTheme(ui::theme::red);
    EXPECT_EQ(tavo::test::readSetting("preview"), "0");
    EXPECT_EQ(tavo::test::readSetting("theme"), "red");
}

TEST_F(EditorShellTest, UnknownThemeTextsKeepTheCurrentTheme) {
    for (const char* text : {"Black", "blue", "", " red"}) {
        tavo::test::writeSettings("theme", juce::String(text));
        // Not the fixture's red, so a fall back to red would be noticed.
        ui::theme::set(ui::theme::black);
        PluginProcessor processor;
        PluginEditor editor(processor);
        EXPECT_EQ(ui::theme::current(), ui::theme::black) << text;
    }
}

TEST_F(EditorShellTest, DeletedSettingsFileReloadsOnce) {
    tavo::test::writeSettings("theme", "red");
    PluginProcessor processor;
    PluginEditor editor(processor);
    // 0 marks a missing file, so the check after the deletion means something only if the time
    // starts out different.
    ASSERT_NE(editor.settingsMTime, 0);
    editorsettings::file().deleteFile();
    for (int t = 0; t < 30; ++t) editor.timerCallback();
    EXPECT_EQ(editor.settingsMTime, 0);
    ui::theme::set(ui::theme::white);
    // Three more polls: the remembered and the current time are now both 0, so none sees a change.
    for (int t = 0; t < 90; ++t) editor.timerCallback();
    EXPECT_EQ(ui::theme::current(), ui::theme::white) << "a missing file is not read again";
}

TEST_F(EditorShellTest, ClosingInTheMiddleOfAHeaderDragEndsTheEditOnce) {
    PluginProcessor processor;
    auto editor = std::make_unique<PluginEditor>(processor);
    editor->actions.beginEdit();
    editor->actions.stepPreset(1);
    EXPECT_EQ(processor.editDepth, 1);
    // The editor has to end the bracket it opened, or the processor would stay at depth 1 with
    // nobody left to end it.
    editor.reset();
    EXPECT_EQ(processor.editDepth, 0);
    EXPECT_EQ(processor.undoStack.size(), 1u);
    processor.endEdit();  // a stray second end changes nothing
    EXPECT_EQ(processor.undoStack.size(), 1u);
}

TEST_F(EditorShellTest, LayoutStates) {
    struct Case {
        int page;
        bool browser;
        int headerHeight;
        int visiblePage;  // -1 none, 0 kit page, 1..6 channel page
        juce::Rectangle<int> browserBounds;
    };
    // The browser takes the area of the page it hides, which reaches the content's bottom at 900:
    // 152 + 748 below the large header, 138 + 762 below the small one.
    const Case cases[] = {
        {0, false, 92, 0, {}},
        {0, true, 92, -1, {0, 152, 1440, 748}},
        {3, false, 76, 3, {}},
        {3, true, 76, -1, {0, 138, 1440, 762}},
        {6, false, 76, 6, {}},
    };
    PluginProcessor processor;
    PluginEditor editor(processor);
    auto& content = editor.getContent();
    for (const auto& c : cases) {
        // layout reads this flag, so it is set first. The same editor runs through all cases, so
        // each layout must also undo the previous one.
        content.browserOpen = c.browser;
        content.layout(c.page);
        EXPECT_EQ(content.statusStrip.getBounds(), juce::Rectangle<int>(0, 0, 1440, 44));
        EXPECT_EQ(content.header.getBounds(), juce::Rectangle<int>(0, 44, 1440, c.headerHeight));
        EXPECT_EQ(content.header.large, c.page == 0);
        EXPECT_EQ(content.kitPage->isVisible(), c.visiblePage == 0) << c.page;
        EXPECT_EQ(content.kitPage->getBounds(), juce::Rectangle<int>(0, 152, 1440, 748));
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(content.channelPages[static_cast<size_t>(i)]->isVisible(), c.visiblePage == i + 1) << c.page;
            EXPECT_EQ(content.channelPages[static_cast<size_t>(i)]->getBounds(), juce::Rectangle<int>(0, 138, 1440, 762));
        }
        EXPECT_EQ(content.browser.isVisible(), c.browser);
        if (c.browser) {
            EXPECT_EQ(content.browser.getBounds(), c.browserBounds);
        }
        EXPECT_TRUE(content.link.isVisible());
        EXPECT_EQ(content.link.getBounds(), juce::Rectangle<int>(1292, 869, 120, 17));
        // The link stays in front of every page and the browser (only the tooltip
        // window, which keeps itself on top, lies above it).
        EXPECT_GT(content.getIndexOfChildComponent(&content.link), content.getIndexOfChildComponent(&content.browser));
        for (int i = 0; i < content.getNumChildComponents(); ++i) {
            if (content.getChildComponent(i) != &content.link && !content.getChildComponent(i)->isAlwaysOnTop()) {
                EXPECT_LT(i, content.getIndexOfChildComponent(&content.link));
            }
        }
    }
}

TEST_F(EditorShellTest, ShowingAPageClosesTheBrowser) {
    PluginProcessor processor;
    PluginEditor editor(processor);
    editor.actions.showPage(2);
    editor.actions.toggleBrowser(nullptr);
    EXPECT_TRUE(editor.getContent().browserOpen);
    EXPECT_TRUE(editor.getContent().browser.isVisible());
    editor.actions.showPage(5);
    EXPECT_FALSE(editor.getContent().browserOpen);
    EXPECT_TRUE(editor.getContent().channelPages[4]->isVisible());
    EXPECT_EQ(processor.page, 5);
    editor.actions.browseSounds(3, nullptr);
    EXPECT_TRUE(editor.getContent().browserOpen);
    EXPECT_EQ(editor.page, 5) << "browsing sounds keeps the page";
    // The toggle also closes a browser that browseSounds opened, and page 5 shows again.
    editor.actions.toggleBrowser(nullptr);
    EXPECT_FALSE(editor.getContent().browserOpen);
    EXPECT_TRUE(editor.getContent().channelPages[4]->isVisible());
    editor.actions.showPage(12);
    EXPECT_EQ(editor.page, 6);
}

TEST_F(EditorShellTest, ReopeningKeepsThePage) {
    PluginProcessor processor;
    {
        PluginEditor editor(processor);
        // showPage stores the page in the processor, which outlives this editor; the next one
        // reads it from there.
        editor.actions.showPage(4);
    }
    PluginEditor editor(processor);
    EXPECT_EQ(editor.page, 4);
    EXPECT_TRUE(editor.getContent().channelPages[3]->isVisible());
}

}  // namespace
