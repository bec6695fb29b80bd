// Renders the level and filter views of three sounds in each theme into PNG files in
// the build folder (gallery/views-<theme>.png), for people to look at: a short kick,
// a snare with noise and a long tuned tone with a soft hit. The test checks that the
// curves have the shapes of the sounds.

#include "tests/support/Picture.h"
#include "ui/FilterCurveView.h"
#include "ui/HitAnalyser.h"
#include "ui/NoiseEnvelopeView.h"
#include "ui/Theme.h"
#include "ui/ToneEnvelopeView.h"

#include "plugin/PluginProcessor.h"
#include "ui/Context.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

using tavo::Param;

// Exercises the real views without a window. The parameters of three channels are set from a
// table, the test analyses each channel's hit on its own thread, and a second refresh picks up the
// result. The curves are checked against time limits, then the same nine views are painted into an
// off-screen image once per theme. The views are built before the theme changes, so they are
// repainted for each theme, not rebuilt.
constexpr int kViewWidth = 300;
constexpr int kViewHeight = 140;
constexpr int kMargin = 20;
constexpr int kCaption = 22;
// 22 + 140 + 14 = 176 pixels: the caption, the view and a gap before the next row.
constexpr int kRowHeight = kCaption + kViewHeight + 14;
// A left margin, then three views with a margin after each: 20 + 3 * 320 = 980.
constexpr int kWidth = kMargin + 3 * (kViewWidth + kMargin);
constexpr int kHeight = kMargin + 3 * kRowHeight;

struct Sound {
    const char* caption;
    std::vector<std::pair<Param, int>> values;
};

// The index is both the channel and the picture row. The third sound alone lists tone_dec_lo, and
// the test expects a soft tone curve from it but none from the kick.
const Sound kSounds[3] = {
    {"SHORT KICK",
     {{Param::tone_wave, 0}, {Param::tone_pitch, 50}, {Param::tone_bend, 80},
      {Param::tone_bend_time, 20}, {Param::tone_decay, 16}, {Param::noise_decay, 6},
      {Param::noise_filter_type, 0}, {Param::noise_filter_freq, 18}, {Param::mix, 6}}},
    {"SNARE WITH NOISE",
     {{Param::tone_wave, 1}, {Param::tone_pitch, 110}, {Param::tone_decay, 14},
      {Param::noise_decay, 24}, {Param::noise_filter_type, 4}, {Param::noise_filter_freq, 30},
      {Param::noise_filter_res, 6}, {Param::mix, 26}}},
    {"LONG TUNED TONE WITH A SOFT HIT",
     {{Param::tone_wave, 22}, {Param::tone_pitch, 130}, {Param::tone_decay, 40},
      {Param::tone_dec_lo, 24}, {Param::noise_decay, 30}, {Param::noise_dec_lo, 12},
      {Param::noise_filter_type, 2}, {Param::noise_filter_freq, 34}, {Param::noise_filter_res, 14},
      {Param::mix, 10}}},
};

// The first time (s) from which a curve stays below a level.
double timeBelow(const std::vector<float>& curve, float db) {
    // Stays -1 for an empty curve or one wholly below the level, which then gives the time of bin
    // 0.
    int last = -1;
    for (int i = 0; i < static_cast<int>(curve.size()); ++i)
        if (curve[static_cast<size_t>(i)] >= db) last = i;
    // A dip before a later rise does not count: for 0, -50, -30, -60 and a level of -40, last is 2
    // and the result is the time of bin 3, not bin 1.
    return ui::HitAnalyser::binTime(last + 1);
}

struct ViewGallery : ::testing::Test {
    ViewGallery() {
        folder.createDirectory();
        // Both variables are set before the processor is built, so that anything it looks up
        // through them while starting lands in the temporary folder.
        setenv("HOME", folder.getFullPathName().toRawUTF8(), 1);
        setenv("TAVO_VIVOR_TEST_DATA_DIR", folder.getFullPathName().toRawUTF8(), 1);
        processor = std::make_unique<PluginProcessor>();
        context = std::make_unique<ui::Context>(processor.get(), nullptr);
        context->analyser = &analyser;  // not started: the test takes its requests
    }
    ~ViewGallery() override {
        // The context was given a raw pointer to the processor, so it goes first.
        context.reset();
        processor.reset();
        folder.deleteRecursively();
    }

    // Declared first, so JUCE is initialised before the other members are built and shut down
    // after they are gone.
    juce::ScopedJuceInitialiser_GUI gui;
    juce::File folder = juce::File::createTempFile("tavo-view-gallery");
    ui::HitAnalyser analyser;
    std::unique_ptr<PluginProcessor> processor;
    std::unique_ptr<ui::Context> context;
};

TEST_F(ViewGallery, RendersThreeSoundsInEachTheme) {
    std::vector<std::unique_ptr<ui::ToneEnvelopeView>> tones;
    std::vector<std::unique_ptr<ui::NoiseEnvelopeView>> noises;
    std::vector<std::unique_ptr<ui::FilterCurveView>> filters;
    for (int c = 0; c < 3; ++c) {
        for (const auto& [p, v] : kSounds[c].values) {
            auto* prm = context->param(c, static_cast<int>(p));
            ASSERT_NE(prm, nullptr);
            prm->setValueNotifyingHost(prm->convertTo0to1(static_cast<float>(v)));
        }
        tones.push_back(std::make_unique<ui::ToneEnvelopeView>(*context, c));
        noises.push_back(std::make_unique<ui::NoiseEnvelopeView>(*context, c));
        filters.push_back(std::make_unique<ui::FilterCurveView>(*context, c));
        tones.back()->setSize(kViewWidth, kViewHeight);
        noises.back()->setSize(kViewWidth, kViewHeight);
        filters.back()->setSize(kViewWidth, kViewHeight);
        // One channel at a time: the analyser has one pending slot.
        tones.back()->refresh();
        // The first refresh leaves a request, this call works it off at once, and the next refresh
        // fetches the result.
        ASSERT_TRUE(analyser.analysePending());
        tones.back()->refresh();
        noises.back()->refresh();
        filters.back()->refresh();
        ASSERT_NE(tones.back()->shownResult(), nullptr);
    }

    // The curves have the shapes of the sounds.
    const auto& kick = *tones[0]->shownResult();
    const auto& snare = *tones[1]->shownResult();
    const auto& tuned = *tones[2]->shownResult();
    EXPECT_LT(timeBelow(kick.toneLoud, -40.0f), 0.6);   // the kick dies fast
    EXPECT_TRUE(kick.toneSoft.empty());
    EXPECT_GT(timeBelow(snare.noiseLoud, -40.0f), 0.1);  // the snare's noise rings on
    EXPECT_GT(timeBelow(tuned.toneLoud, -40.0f), 1.5);   // the tuned tone is long
    // Must hold before the next line: for an empty curve timeBelow gives bin 0, and the comparison
    // would pass without a soft hit.
    ASSERT_EQ(tuned.toneSoft.size(), 400u);              // and has its soft hit
    EXPECT_LT(timeBelow(tuned.toneSoft, -40.0f), timeBelow(tuned.toneLoud, -40.0f));
    EXPECT_EQ(tones[2]->title(), "TONE LEVEL   THIN LINE: SOFT HIT");

    const juce::File out = juce::File(TAVO_BINARY_DIR).getChildFile("gallery");
    ASSERT_TRUE(out.createDirectory());
    for (auto id : {ui::theme::red, ui::theme::black, ui::theme::white}) {
        ui::theme::set(id);
        const auto& p = ui::theme::palette();
        juce::Image image(juce::Image::RGB, kWidth, kHeight, true);
        {
            juce::Graphics g(image);
            g.fillAll(p.bg);
            for (int c = 0; c < 3; ++c) {
                const int top = kMargin + c * kRowHeight;
                g.setColour(p.ink);
                ui::drawText(g, kSounds[c].caption,
                             {static_cast<float>(kMargin), static_cast<float>(top), 600.0f, 18.0f},
                             ui::label(15.0f, true, 0.045f), juce::Justification::centredLeft);
                juce::Component* views[3] = {tones[static_cast<size_t>(c)].get(),
                                             noises[static_cast<size_t>(c)].get(),
                                             filters[static_cast<size_t>(c)].get()};
                for (int v = 0; v < 3; ++v) {
                    // setOrigin is relative to the current origin, so without this restore the
                    // offsets of the views would add up.
                    juce::Graphics::ScopedSaveState state(g);
                    g.setOrigin(kMargin + v * (kViewWidth + kMargin), top + kCaption);
                    views[v]->paintEntireComponent(g, true);
                }
            }
        }
        const juce::File file = out.getChildFile("views-" + ui::theme::keyOf(id) + ".png");
        ASSERT_NO_FATAL_FAILURE(tavo::test::writePng(image, file));
        EXPECT_GT(file.getSize(), 1000);
        // The pixel lies inside the 20-pixel margin, where nothing but the background is painted.
        EXPECT_EQ(image.getPixelAt(2, 2), p.bg);
    }
    // The theme is not part of the fixture and would outlast it, so red is set for whatever runs
    // next.
    ui::theme::set(ui::theme::red);
}

}  // namespace
