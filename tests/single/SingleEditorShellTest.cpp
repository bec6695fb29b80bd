// Tavo Vivor Single's editor shell: its own width key in the shared settings file,
// the one page it always shows, refused file drops, the layout with the browser
// open and closed, and the refresh timer's one channel.

#include "tests/content/Nd2Writer.h"
#include "tests/editor/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <climits>

static_assert(tavo::kSingleEdition, "this suite tests the single edition's build of the editor");

namespace {

using tavo::test::ScopedWrapperType;

struct SingleShellTest : tavo::test::FreshSettingsTest {
    // Works out the width expected when no usable key is stored, through the editor's own
    // functions, so the test holds on whatever display it runs on. Without a primary display, as
    // on a headless machine, -1 is passed as the height.
    static int fallbackWidth() {
        const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        return PluginEditor::clampWidth(PluginEditor::defaultWidth(display != nullptr ? display->userArea.getHeight() : -1.0));
    }
};

TEST_F(SingleShellTest, TheWindowWidthIsWidthSingleAndNeverWidth) {
    struct Case {
        const char* width;        // the six-channel program's key; nullptr: none
        const char* widthSingle;  // nullptr: none
        int opened;               // 0: the display's default
    };
    // The pairs show which key wins and how its value is limited. 2000 with 1200 opens at 1200, as
    // widthSingle decides. 5000 is cut to 2880 and 700 is raised to 960, while text that is no
    // number also ends at 960 and not at the display's default.
    const Case cases[] = {
        {"2000", nullptr, 0}, {"2000", "1200", 1200}, {nullptr, "1200", 1200},
        {"1000", "5000", 2880}, {nullptr, "wide", 960}, {"1600", "700", 960},
    };
    for (const auto& c : cases) {
        const juce::String what = juce::String("width ") + (c.width ? c.width : "-") + ", widthSingle " +
                                  (c.widthSingle ? c.widthSingle : "-");
        // Closing the editor in the previous round stored widthSingle as 1200. Left in place, that
        // key would still be there for a later row that writes none.
        editorsettings::file().deleteFile();
        if (c.width != nullptr) tavo::test::writeSettings("width", juce::String(c.width));
        if (c.widthSingle != nullptr) tavo::test::writeSettings("widthSingle", juce::String(c.widthSingle));
        // Declared ahead of the processor because a JUCE AudioProcessor takes its wrapper type
        // when it is constructed.
        ScopedWrapperType standalone(juce::AudioProcessor::wrapperType_Standalone);
        PluginProcessor processor;
        auto editor = std::make_unique<PluginEditor>(processor);
        const int expected = c.opened != 0 ? c.opened : fallbackWidth();
        EXPECT_EQ(editor->getWidth(), expected) << what;
        EXPECT_EQ(editor->getHeight(), PluginEditor::heightFor(expected)) << what;
        // Gives the window a known size, different from most opening widths, so the stored 1200
        // can be told from the value read at the start. 750 keeps the content's 1440 to 900 shape:
        // 1200 x 900 / 1440.
        editor->setSize(1200, 750);
        // The width is written as the editor goes away, so it has to be destroyed before the
        // settings are read back. This is why it is held by a pointer and not as a local object.
        editor.reset();
        // Closing stores its own key and leaves the other program's alone.
        EXPECT_EQ(tavo::test::readSetting("widthSingle"), "1200") << what;
        EXPECT_EQ(tavo::test::readSetting("width"), juce::String(c.width != nullptr ? c.width : "")) << what;
    }
}

TEST_F(SingleShellTest, AlwaysOpensOnTheChannelPageWithTheBrowserClosed) {
    // The stored page is set before the editor is built, since opening is what corrects it. The
    // values cover the kit page, other channel pages, a negative number and the largest int, and
    // the corrected 1 must be written back to the processor too.
    for (const int stored : {0, 1, 3, 6, -2, INT_MAX}) {
        PluginProcessor processor;
        processor.page = stored;
        PluginEditor editor(processor);
        EXPECT_EQ(editor.page, 1) << stored;
        EXPECT_EQ(processor.page, 1) << stored;
        EXPECT_EQ(editor.actions.page(), 1) << stored;
        EXPECT_FALSE(editor.getContent().browserOpen);
        EXPECT_TRUE(editor.getContent().channelPages.front()->isVisible()) << stored;
        // Asking for another page still shows the one channel page.
        editor.actions.showPage(0);
        EXPECT_EQ(editor.page, 1);
        EXPECT_EQ(processor.page, 1);
        EXPECT_TRUE(editor.getContent().channelPages.front()->isVisible());
    }
}

TEST_F(SingleShellTest, FileDropsAreRefusedAndChangeNothing) {
    // createTempFile only picks an unused name and creates nothing, so the next line can make a
    // folder at that path.
    const auto folder = juce::File::createTempFile("tavo-single-drop");
    ASSERT_TRUE(folder.createDirectory());
    const auto bytes = tavo::test::makeProgram(3);
    const auto program = folder.getChildFile("kit.nd2p");
    ASSERT_TRUE(program.replaceWithData(bytes.data(), bytes.size()));
    const auto bank = folder.getChildFile("bank.ND2_BANK");
    ASSERT_TRUE(bank.replaceWithText("PK"));
    const auto other = folder.getChildFile("notes.txt");
    ASSERT_TRUE(other.replaceWithText("text"));

    PluginProcessor processor;
    PluginEditor editor(processor);
    const Kit before = processor.currentKit();
    const juce::StringArray lists[] = {
        {program.getFullPathName()},
        {bank.getFullPathName()},
        {other.getFullPathName(), program.getFullPathName()},
        {folder.getFullPathName()},
    };
    // The lists cover a program, a bank, a mixed selection and a folder. filesDropped is called
    // even though interest was refused, so the drop handler has to turn the files down by itself
    // and not rely on the earlier answer.
    for (const auto& files : lists) {
        EXPECT_FALSE(editor.isInterestedInFileDrag(files)) << files.joinIntoString(", ");
        editor.filesDropped(files, 700, 400);
    }
    EXPECT_EQ(processor.currentKit().channels, before.channels);
    EXPECT_EQ(processor.kitName, before.name);
    EXPECT_EQ(processor.presetBank, PluginProcessor::kPresetNone);
    EXPECT_FALSE(processor.canUndo());
    // No dialog may appear either: a refused drop opens neither a file chooser nor an alert.
    EXPECT_EQ(editor.fileChooser, nullptr);
    EXPECT_EQ(editor.alertWindow, nullptr);
    folder.deleteRecursively();
}

TEST_F(SingleShellTest, LayoutWithTheBrowserClosedAndOpen) {
    PluginProcessor processor;
    PluginEditor editor(processor);
    auto& content = editor.getContent();
    ASSERT_EQ(content.kitPage, nullptr);
    // An ASSERT, because the next statement calls front(), which is undefined on an empty list.
    ASSERT_EQ(content.channelPages.size(), 1u);
    auto& page = *content.channelPages.front();
    EXPECT_EQ(content.browser.tab, ui::Browser::Tab::sounds);

    // Back to front: strip, header, the channel page, the browser, the link.
    const juce::Component* order[] = {&content.statusStrip, &content.header, &page, &content.browser, &content.link};
    // JUCE paints children in index order, so a higher index lies further to the front. The link
    // has to come after the browser or the open browser would cover it.
    for (size_t i = 1; i < std::size(order); ++i)
        EXPECT_LT(content.getIndexOfChildComponent(order[i - 1]), content.getIndexOfChildComponent(order[i])) << i;

    struct Case {
        const char* what;
        std::function<void()> act;
        bool browserShown;
    };
    // The order matters, as each step starts from the state the last one left. The first toggle
    // opens and the second closes. layout(0) follows an opening and must keep the browser open,
    // and layout(4) follows a close and must keep it closed, so laying out does not change which
    // of the two shows.
    const Case cases[] = {
        {"open", [&] { editor.actions.toggleBrowser(nullptr); }, true},
        {"close", [&] { editor.actions.toggleBrowser(nullptr); }, false},
        {"browse sounds", [&] { editor.actions.browseSounds(0, nullptr); }, true},
        {"layout for the kit page", [&] { content.layout(0); }, true},
        {"close from the browser", [&] { content.browser.host.close(); }, false},
        {"layout for channel 4", [&] { content.layout(4); }, false},
    };
    for (const auto& c : cases) {
        c.act();
        EXPECT_EQ(content.browserOpen, c.browserShown) << c.what;
        EXPECT_EQ(content.statusStrip.getBounds(), juce::Rectangle<int>(0, 0, 1440, 44)) << c.what;
        EXPECT_EQ(content.header.getBounds(), juce::Rectangle<int>(0, 44, 1440, 76)) << c.what;
        EXPECT_FALSE(content.header.large) << c.what;
        // The page and the browser share one rectangle, so exactly one of them may be visible. It
        // starts 18 pixels below the header, which ends at 44 + 76 = 120, and reaches the bottom
        // of the content at 138 + 762 = 900.
        EXPECT_EQ(page.getBounds(), juce::Rectangle<int>(0, 138, 1440, 762)) << c.what;
        EXPECT_EQ(page.isVisible(), !c.browserShown) << c.what;
        EXPECT_EQ(content.browser.isVisible(), c.browserShown) << c.what;
        EXPECT_EQ(content.browser.getBounds(), juce::Rectangle<int>(0, 138, 1440, 762)) << c.what;
        EXPECT_EQ(content.link.getBounds(), juce::Rectangle<int>(1292, 869, 120, 17)) << c.what;
        EXPECT_GT(content.getIndexOfChildComponent(&content.link), content.getIndexOfChildComponent(&content.browser));
        EXPECT_EQ(editor.page, 1) << c.what;
    }
}

TEST_F(SingleShellTest, TheTimerShowsChannelOneAloneInTheStrip) {
    PluginProcessor processor;
    PluginEditor editor(processor);
    auto& strip = editor.getContent().statusStrip;
    // One tick runs before the hit counts are altered, so the next tick is the one that meets the
    // new values.
    editor.timerCallback();

    // Whatever the processor reports for channels 2 to 6 (they are silent in this
    // edition anyway), the strip shows channel 1 alone.
    for (int c = 0; c < PluginProcessor::kChannels; ++c) {
        processor.hitCount[c].store(5);
        processor.meter[c].store(1.0f);
    }
    // A level of 50 is unity: a full-scale peak fills the meter.
    editor.context.param(0, 15)->setValueNotifyingHost(editor.context.param(0, 15)->convertTo0to1(50.0f));
    // The callback reads the clock at some moment between these two readings, so the flash's end
    // must lie between before + 110 and after + 110. With readings of 1000 and 1004 it has to fall
    // in 1110 to 1114, however slow the machine is.
    const double before = juce::Time::getMillisecondCounterHiRes();
    editor.timerCallback();
    const double after = juce::Time::getMillisecondCounterHiRes();

    EXPECT_GE(editor.context.hitUntilMs[0], before + 110.0);
    EXPECT_LE(editor.context.hitUntilMs[0], after + 110.0);
    EXPECT_TRUE(strip.shown.flash[0]);
    EXPECT_FLOAT_EQ(strip.shown.meters[0], 1.0f);
    // These channels were given the same count and peak as the first, so zeros here show that the
    // timer passed them over, not that there was nothing to report.
    for (size_t c = 1; c < 6; ++c) {
        EXPECT_FALSE(strip.shown.flash[c]) << c;
        EXPECT_EQ(strip.shown.meters[c], 0.0f) << c;
        EXPECT_EQ(editor.context.hitUntilMs[c], 0.0) << c;
    }
    // Starts at 0, unlike the loop above: the first channel must have no muted state or tag
    // either.
    for (size_t c = 0; c < 6; ++c) {
        EXPECT_FALSE(strip.shown.muted[c]) << c;
        EXPECT_TRUE(strip.shown.tags[c].isEmpty()) << c;
    }
    EXPECT_EQ(strip.shown.page, 1);
    // Channel 1's peak was taken; the others were left alone.
    EXPECT_EQ(processor.meter[0].load(), 0.0f);
}

}  // namespace
