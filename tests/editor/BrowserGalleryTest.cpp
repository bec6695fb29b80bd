// Renders the browser over the built-in content with a few USER kits, both
// tabs in each theme, into PNG files in the build folder
// (gallery/browser-<tab>-<theme>.png) for people to look at; the test checks
// a few sampled colours against the palette.

#include "tests/support/Picture.h"
#include "editor/Browser.h"
#include "plugin/PluginProcessor.h"
#include "tests/support/BrowserFixture.h"
#include "ui/LookAndFeel.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

namespace {

TEST(BrowserGallery, RendersBothTabsInEachTheme) {
    tavo::test::writeUserBank({{0, tavo::test::kitOf("MY FIRST KIT", 11, {"Kick", "Snare", "Hh open", "", "Clap", "Ride"})},
                               {6, tavo::test::kitOf("SEVENTH HEAVEN", 31)}});
    PluginProcessor processor;
    ui::Context context(&processor, nullptr);
    processor.channelNames[1] = "Snare top";
    ui::Browser browser(context, {});
    ui::LookAndFeel lf;
    browser.setLookAndFeel(&lf);
    browser.setBounds(0, 0, 1440, 748);
    const juce::File folder = juce::File(TAVO_BINARY_DIR).getChildFile("gallery");
    ASSERT_TRUE(folder.createDirectory());

    for (auto id : {ui::theme::red, ui::theme::black, ui::theme::white}) {
        ui::theme::set(id);
        lf.applyTheme();
        browser.lookAndFeelChanged();
        const auto& p = ui::theme::palette();
        for (auto tab : {ui::Browser::Tab::kits, ui::Browser::Tab::sounds}) {
            const bool kits = tab == ui::Browser::Tab::kits;
            SCOPED_TRACE(ui::theme::keyOf(id).toStdString() + (kits ? " kits" : " sounds"));
            processor.presetBank = 0;
            processor.presetIndex = 1;
            browser.filter = {};
            browser.open(tab, 1);
            browser.moveCursor(browser.nextItem(browser.nextItem(browser.cursor)), false);
            browser.hoverRow = browser.nextItem(browser.cursor);
            const juce::Image image = browser.createComponentSnapshot(browser.getLocalBounds(), true, 1.0f);
            const juce::File file =
                folder.getChildFile("browser-" + juce::String(kits ? "kits-" : "sounds-") + ui::theme::keyOf(id) + ".png");
            ASSERT_NO_FATAL_FAILURE(tavo::test::writePng(image, file));
            EXPECT_EQ(image.getPixelAt(600, 700).withAlpha(static_cast<juce::uint8>(255)), p.bg);
            EXPECT_EQ(image.getPixelAt(100, 1), p.ink);  // the top rule
            // The shown tab's button is filled with ink.
            EXPECT_EQ(image.getPixelAt(kits ? 32 : 134, 25), p.ink);
            // The cursor row's band is filled with ink.
            const auto& r = browser.rows[static_cast<size_t>(browser.cursor)];
            const int y = static_cast<int>(ui::Browser::kListY) + r.y + 2 - browser.viewport->getViewPositionY();
            EXPECT_EQ(image.getPixelAt(288 + 1000, y), p.ink);
        }
    }
    browser.setLookAndFeel(nullptr);
    tavo::test::removeUserBank();
}

}  // namespace
