// Renders Tavo Vivor Single's channel page with three library sounds (a kick, a
// snare and an FM sound, and the kick on a wave with a wide code) in each theme into PNG files in the build folder
// (gallery/single-page-<sound>-<theme>.png), and its sounds browser over the
// built-in library in each theme (gallery/single-browser-<theme>.png), for people
// to look at; the tests check a few sampled colours against the palette.

#include "content/BuiltInContent.h"
#include "editor/Browser.h"
#include "editor/ChannelPage.h"
#include "plugin/PluginProcessor.h"
#include "tests/support/MessagePump.h"
#include "tests/support/Picture.h"
#include "ui/Context.h"
#include "ui/HitAnalyser.h"
#include "ui/LevelView.h"
#include "ui/LookAndFeel.h"
#include "ui/ParamControl.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int kToneWave = 16;

// The first library sound that passes a test.
const Sound* firstSound(const std::function<bool(const Sound&)>& test) {
    for (const auto& s : presets::sounds())
        if (test(s)) return &s;
    return nullptr;
}

bool isFm(int wave) { return (wave >= 9 && wave <= 14) || wave == 37; }

juce::File galleryFolder() { return juce::File(TAVO_BINARY_DIR).getChildFile("gallery"); }

TEST(SingleGallery, RendersTheChannelPageWithThreeSoundsInEachTheme) {
    PluginProcessor processor;
    ui::Context context(&processor, nullptr);
    ui::HitAnalyser analyser;
    analyser.startThread(juce::Thread::Priority::low);
    context.analyser = &analyser;
    ui::Actions actions;
    ui::LookAndFeel lf;
    ui::ChannelPage page(context, actions, 0);
    page.setLookAndFeel(&lf);
    page.setBounds(0, 0, 1440, 762);
    ASSERT_TRUE(galleryFolder().createDirectory());

    struct Shot {
        const char* name;
        const Sound* sound;
    };
    const Shot shots[] = {
        {"kick", firstSound([](const Sound& s) { return s.role == "KICK"; })},
        {"snare", firstSound([](const Sound& s) { return s.role == "SNARE"; })},
        {"fm", firstSound([](const Sound& s) { return isFm(s.params[tavo::Param::tone_wave]); })},
        // The kick again on a wave whose code is drawn a step smaller to fit.
        {"widecode", firstSound([](const Sound& s) { return s.role == "KICK"; })},
    };
    for (auto id : {ui::theme::red, ui::theme::black, ui::theme::white}) {
        ui::theme::set(id);
        lf.applyTheme();
        const auto& pal = ui::theme::palette();
        for (const auto& shot : shots) {
            SCOPED_TRACE(ui::theme::keyOf(id).toStdString() + " " + shot.name);
            ASSERT_NE(shot.sound, nullptr);
            processor.loadChannel(0, shot.sound->params, shot.sound->velocityCurve, false,
                                  shot.sound->channelName);
            if (juce::String(shot.name) == "widecode") {
                auto* wave = context.param(0, kToneWave);
                wave->setValueNotifyingHost(wave->convertTo0to1(38.0f));
            }
            // The readout shows the pitch as if it had just been turned.
            auto* pitch = page.knobFor(25);
            pitch->editOnce(pitch->value());
            const auto settled = [&] {
                for (auto* c : context.controls) c->refresh();
                page.refreshShown(juce::Time::getMillisecondCounterHiRes());
                const auto& r = page.toneView.shownResult();
                return r != nullptr && r->params == ui::LevelView::levelKey(context, 0);
            };
            EXPECT_TRUE(tavo::test::pumpUntil(settled, 10000));
            page.repaint();
            const juce::Image image = page.createComponentSnapshot(page.getLocalBounds(), true, 1.0f);
            ASSERT_NO_FATAL_FAILURE(tavo::test::writePng(
                image, galleryFolder().getChildFile("single-page-" + juce::String(shot.name) + "-" +
                                                    ui::theme::keyOf(id) + ".png")));
            EXPECT_EQ(image.getPixelAt(100, 1), pal.ink);    // the top rule
            EXPECT_EQ(image.getPixelAt(250, 170), pal.bg);   // never the muted background
            EXPECT_EQ(image.getPixelAt(150, 600), pal.bg);
        }
    }
    page.setLookAndFeel(nullptr);
    context.analyser = nullptr;
}

TEST(SingleGallery, RendersTheSoundsBrowserInEachTheme) {
    PluginProcessor processor;
    ui::Context context(&processor, nullptr);
    ui::Browser browser(context, {});
    ui::LookAndFeel lf;
    browser.setLookAndFeel(&lf);
    browser.setBounds(0, 0, 1440, 762);
    ASSERT_TRUE(galleryFolder().createDirectory());
    // The cursor on the sound with the longest row text, so the title shows its width.
    processor.channelNames[0] = "";
    browser.open(ui::Browser::Tab::sounds, 0);
    int longest = browser.firstItem();
    for (int r = longest; r >= 0; r = browser.nextItem(r))
        if (browser.rows[static_cast<size_t>(r)].text.length() >
            browser.rows[static_cast<size_t>(longest)].text.length())
            longest = r;

    for (auto id : {ui::theme::red, ui::theme::black, ui::theme::white}) {
        SCOPED_TRACE(ui::theme::keyOf(id).toStdString());
        ui::theme::set(id);
        lf.applyTheme();
        browser.lookAndFeelChanged();
        const auto& p = ui::theme::palette();
        browser.moveCursor(longest, false);
        browser.hoverRow = browser.nextItem(browser.cursor);
        const juce::Image image = browser.createComponentSnapshot(browser.getLocalBounds(), true, 1.0f);
        ASSERT_NO_FATAL_FAILURE(tavo::test::writePng(
            image, galleryFolder().getChildFile("single-browser-" + ui::theme::keyOf(id) + ".png")));
        EXPECT_EQ(image.getPixelAt(100, 1), p.ink);  // the top rule
        // No tab box and no channel buttons: their outlines' corners stay background.
        EXPECT_EQ(image.getPixelAt(28, 22), p.bg);
        EXPECT_EQ(image.getPixelAt(231, 51), p.bg);
        EXPECT_EQ(image.getPixelAt(1052, 22), p.bg);
        EXPECT_EQ(image.getPixelAt(1100, 47), p.bg);
        // The preview switch, on, is filled at x 1140..1232.
        EXPECT_EQ(image.getPixelAt(1141, 23), p.ink);
        EXPECT_EQ(image.getPixelAt(1231, 47), p.ink);
        EXPECT_EQ(image.getPixelAt(1137, 35), p.bg);
    }
    browser.setLookAndFeel(nullptr);
}

}  // namespace
