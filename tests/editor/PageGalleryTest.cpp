// Renders the kit page and three channel pages (a kick, a snare and an FM wave) of the
// first factory kit in each theme into PNG files in the build folder
// (gallery/page-<name>-<theme>.png) for people to look at; the test checks a few
// sampled colours against the palette.

#include "PageTestSupport.h"
#include "tests/support/Picture.h"

namespace {

struct PageGallery : tavo::test::PageTest {};

using tavo::test::writePng;

TEST_F(PageGallery, RendersTheKitPageAndThreeChannelPagesInEachTheme) {
    editor->loadBankKit(0, 0);
    // Channel 3 plays an FM wave with a long name, channel 4 is muted, channel 6 soloed
    // (so the others stand silenced), channel 5 has no name.
    setValue(2, 16, 9);
    processor->channelNames[2] = "FM bell sixteen";
    processor->channelNames[4] = "";
    processor->midiNote[5].store(61);
    const juce::File folder = juce::File(TAVO_BINARY_DIR).getChildFile("gallery");
    ASSERT_TRUE(folder.createDirectory());
    struct Shot {
        const char* name;
        int page;
    };
    const Shot shots[] = {{"kit", 0}, {"kick", 1}, {"snare", 2}, {"fm", 3}, {"kit-solo", 0}, {"silent", 2}};
    for (auto id : {ui::theme::red, ui::theme::black, ui::theme::white}) {
        ui::theme::set(id);
        setValue(5, 101, 0);
        setValue(3, 100, 0);
        for (const auto& shot : shots) {
            SCOPED_TRACE(ui::theme::keyOf(id).toStdString() + " " + shot.name);
            if (juce::String(shot.name) == "kit-solo") {
                setValue(5, 101, 1);
                setValue(3, 100, 1);
            }
            editor->showPage(shot.page);
            tick();
            auto& c = content();
            const juce::Image image = c.createComponentSnapshot(c.getLocalBounds(), true, 1.0f);
            writePng(image, folder.getChildFile("page-" + juce::String(shot.name) + "-" + ui::theme::keyOf(id) + ".png"));
            const auto& p = ui::theme::palette();
            const bool kit = shot.page == 0;
            EXPECT_EQ(image.getPixelAt(100, kit ? 153 : 139), p.ink);  // the top rule
        }
    }
}

}  // namespace
