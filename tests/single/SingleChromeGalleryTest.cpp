// Renders Tavo Vivor Single's status strip and header (a loaded library sound,
// changed since, channel 1 lit by a hit with its meter up) and the whole window
// in each theme into PNG files in the build folder
// (gallery/single-chrome-<theme>.png, gallery/single-window-<theme>.png) for
// people to look at; the test checks a few sampled colours against the palette.

#include "tests/editor/EditorTestSupport.h"
#include "tests/support/Picture.h"

#include "content/BuiltInContent.h"

#include <gtest/gtest.h>

namespace {

using tavo::test::writePng;

TEST(SingleChromeGallery, RendersTheStripAndHeaderInEachTheme) {
    PluginProcessor processor;
    PluginEditor editor(processor);
    auto& content = editor.getContent();
    const auto& sounds = presets::sounds();
    int kick = 0;
    for (size_t i = 0; i < sounds.size(); ++i)
        if (sounds[i].role == "KICK" && sounds[i].kit.isNotEmpty()) {
            kick = static_cast<int>(i);
            break;
        }
    content.browser.host.loadSound(sounds[static_cast<size_t>(kick)], 0, kick);
    processor.channelNames[0] = "Big kick";  // changed since it was loaded: the dot shows
    const juce::File folder = juce::File(TAVO_BINARY_DIR).getChildFile("gallery");
    ASSERT_TRUE(folder.createDirectory());

    for (auto id : {ui::theme::red, ui::theme::black, ui::theme::white}) {
        SCOPED_TRACE(ui::theme::keyOf(id).toStdString());
        ui::theme::set(id);
        processor.hitCount[0].fetch_add(1);
        processor.meter[0].store(0.4f);
        processor.meter[PluginProcessor::kChannels].store(0.5f);
        editor.timerCallback();
        const juce::Image window = content.createComponentSnapshot(content.getLocalBounds(), true, 1.0f);
        ASSERT_NO_FATAL_FAILURE(writePng(window, folder.getChildFile("single-window-" + ui::theme::keyOf(id) + ".png")));
        const juce::Image chrome = window.getClippedImage({0, 0, 1440, 138});
        ASSERT_NO_FATAL_FAILURE(writePng(chrome, folder.getChildFile("single-chrome-" + ui::theme::keyOf(id) + ".png")));

        const auto& p = ui::theme::palette();
        EXPECT_EQ(window.getPixelAt(260, 5), p.stripTrack);   // the one block's separator
        EXPECT_EQ(window.getPixelAt(279, 22), p.stripInk);    // the lit play button
        EXPECT_EQ(window.getPixelAt(300, 22), p.stripInk);    // the meter's level
        EXPECT_EQ(window.getPixelAt(400, 22), p.stripTrack);  // the meter's track beyond it
        EXPECT_EQ(window.getPixelAt(430, 5), p.stripBg);      // no second block
        EXPECT_EQ(window.getPixelAt(580, 5), p.stripBg);
        // Where the page tabs stood the header shows its background alone.
        for (int x = 1150; x < 1412; x += 7) EXPECT_EQ(window.getPixelAt(x, 44 + 76 - 18), p.bg) << x;
    }
    ui::theme::set(ui::theme::red);
}

}  // namespace
