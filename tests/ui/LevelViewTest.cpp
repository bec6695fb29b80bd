// The tone and noise level views: the level key, what an edit repaints and posts,
// the curve paths, the decay mark and where its label goes, and the alpha of a part
// mixed out.

#include "ui/NoiseEnvelopeView.h"
#include "ui/PlotDrawing.h"
#include "ui/Theme.h"
#include "ui/ToneEnvelopeView.h"

#include "plugin/HostParams.h"
#include "plugin/PluginProcessor.h"
#include "ui/Context.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

using tavo::Param;
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct LevelViews : ::testing::Test {
    LevelViews() {
        folder.createDirectory();
        setenv("HOME", folder.getFullPathName().toRawUTF8(), 1);
        setenv("TAVO_VIVOR_TEST_DATA_DIR", folder.getFullPathName().toRawUTF8(), 1);
        processor = std::make_unique<PluginProcessor>();
        context = std::make_unique<ui::Context>(processor.get(), nullptr);
        context->analyser = &analyser;  // not started: the tests take its requests
        tone = std::make_unique<ui::ToneEnvelopeView>(*context, 0);
        noise = std::make_unique<ui::NoiseEnvelopeView>(*context, 0);
        tone->setSize(320, 150);
        noise->setSize(320, 150);
    }
    ~LevelViews() override {
        tone.reset();
        noise.reset();
        context.reset();
        processor.reset();
        folder.deleteRecursively();
    }

    void set(int channel, Param p, int value) {
        auto* prm = context->param(channel, static_cast<int>(p));
        ASSERT_NE(prm, nullptr);
        prm->setValueNotifyingHost(prm->convertTo0to1(static_cast<float>(value)));
    }

    // Both views refreshed; then the analysis they asked for, if any, and a second refresh.
    void settle() {
        tone->refresh();
        noise->refresh();
        while (analyser.analysePending()) {
        }
        tone->refresh();
        noise->refresh();
    }

    juce::ScopedJuceInitialiser_GUI gui;
    juce::File folder = juce::File::createTempFile("tavo-levels");
    ui::HitAnalyser analyser;
    std::unique_ptr<PluginProcessor> processor;
    std::unique_ptr<ui::Context> context;
    std::unique_ptr<ui::ToneEnvelopeView> tone;
    std::unique_ptr<ui::NoiseEnvelopeView> noise;
};

TEST_F(LevelViews, TheLevelKeyKeepsOnlyWhatShapesTheCurves) {
    struct Case {
        Param p;
        int value;
        int inKey;  // the key's value
    };
    const tavo::ChannelParams defaults;
    auto def = [&](Param p) { return defaults[p]; };
    const Case cases[] = {
        {Param::noise_filter_type, 3, def(Param::noise_filter_type)},
        {Param::noise_filter_freq, 40, def(Param::noise_filter_freq)},
        {Param::noise_filter_res, 12, def(Param::noise_filter_res)},
        {Param::noise_attack, 7, 7},
        {Param::noise_atk_mode, 2, 2},
        {Param::noise_decay_type, 1, 1},
        {Param::noise_decay, 33, 33},
        {Param::noise_dec_lo, 4, 4},
        {Param::dist_amount, 20, def(Param::dist_amount)},
        {Param::dist_type, 1, def(Param::dist_type)},
        {Param::eq_gain, 30, def(Param::eq_gain)},
        {Param::eq_freq, 10, def(Param::eq_freq)},
        {Param::echo_feedback, 10, 0},
        {Param::echo_amount, 12, 0},
        {Param::level, 30, def(Param::level)},
        {Param::tone_wave, 5, 5},
        {Param::tone_spectra, 70, 70},
        {Param::tone_timb_env, 10, 10},
        {Param::tone_timbre, 15, 15},
        {Param::tone_timb_dec, 40, 40},
        {Param::tone_punch, 2, 2},
        {Param::tone_decay_type, 1, 1},
        {Param::tone_decay, 44, 44},
        {Param::tone_dec_lo, 3, 3},
        {Param::tone_pitch, 80, 80},
        {Param::tone_bend, 70, 70},
        {Param::tone_bend_time, 12, 12},
        {Param::click_level, 30, def(Param::click_level)},
        {Param::click_type, 9, def(Param::click_type)},
        {Param::mix, 35, 20},
        {Param::mute_group, 1, def(Param::mute_group)},
        {Param::noise_filter_env, 80, def(Param::noise_filter_env)},
        {Param::pan, 5, def(Param::pan)},
    };
    for (const auto& c : cases) set(3, c.p, c.value);
    const auto key = ui::LevelView::levelKey(*context, 3);
    for (const auto& c : cases)
        EXPECT_EQ(key[c.p], c.inKey) << tavo::paramInfo(c.p).name;
    EXPECT_EQ(key[Param::echo_bpm], def(Param::echo_bpm));  // no host parameter: the default
    // Another channel's key is untouched.
    EXPECT_EQ(ui::LevelView::levelKey(*context, 2), ui::LevelView::levelKey(*context, 0));
}

TEST_F(LevelViews, EditsOutsideTheKeyPostNothingAndRepaintNothing) {
    EXPECT_TRUE(tone->refresh());  // the first refresh always repaints
    EXPECT_TRUE(noise->refresh());
    EXPECT_EQ(analyser.pendingChannel(), 0);
    ASSERT_TRUE(analyser.analysePending());
    EXPECT_TRUE(tone->refresh());  // the result arrived
    EXPECT_TRUE(noise->refresh());
    EXPECT_FALSE(tone->refresh());
    EXPECT_FALSE(noise->refresh());
    ASSERT_NE(tone->shownResult(), nullptr);

    const struct {
        Param p;
        int value;
    } outside[] = {
        {Param::noise_filter_type, 4}, {Param::noise_filter_freq, 10}, {Param::noise_filter_res, 9},
        {Param::dist_amount, 25},      {Param::dist_type, 2},          {Param::eq_gain, 40},
        {Param::eq_freq, 5},           {Param::level, 10},             {Param::click_level, 30},
        {Param::click_type, 20},       {Param::mute_group, 1},         {Param::noise_filter_env, 0},
        {Param::pan, 0},               {Param::echo_feedback, 12},     {Param::echo_amount, 9},
        {Param::mix, 5},               {Param::mix, 39},
    };
    for (const auto& e : outside) {
        set(0, e.p, e.value);
        EXPECT_FALSE(tone->refresh()) << tavo::paramInfo(e.p).name;
        EXPECT_FALSE(noise->refresh()) << tavo::paramInfo(e.p).name;
        EXPECT_EQ(analyser.pendingChannel(), -1) << tavo::paramInfo(e.p).name;
    }

    // Mixing a part out repaints its view only, and posts nothing.
    set(0, Param::mix, 0);
    EXPECT_TRUE(tone->refresh());
    EXPECT_FALSE(noise->refresh());
    EXPECT_TRUE(tone->mixedOut());
    set(0, Param::mix, 40);
    EXPECT_TRUE(tone->refresh());
    EXPECT_TRUE(noise->refresh());
    EXPECT_FALSE(tone->mixedOut());
    EXPECT_TRUE(noise->mixedOut());
    EXPECT_EQ(analyser.pendingChannel(), -1);

    // A decay edit moves the mark at once and posts the new key once.
    set(0, Param::tone_decay, 40);
    EXPECT_TRUE(tone->refresh());
    EXPECT_EQ(tone->shownDecayValue(), 40);
    EXPECT_EQ(analyser.pendingChannel(), 0);
    EXPECT_FALSE(noise->refresh());  // same result, same noise decay
    ASSERT_TRUE(analyser.analysePending());
    EXPECT_FALSE(analyser.analysePending());
    EXPECT_TRUE(tone->refresh());
    EXPECT_TRUE(noise->refresh());
    EXPECT_EQ(tone->shownResult()->params[Param::tone_decay], 40);
}

TEST_F(LevelViews, TheTitleNamesTheSoftCurveWhenThereIsOne) {
    EXPECT_EQ(tone->title(), "TONE LEVEL");
    EXPECT_EQ(noise->title(), "NOISE LEVEL");
    settle();
    EXPECT_EQ(tone->title(), "TONE LEVEL");
    set(0, Param::tone_dec_lo, 3);
    settle();
    EXPECT_EQ(tone->title(), "TONE LEVEL   THIN LINE: SOFT HIT");
    EXPECT_EQ(noise->title(), "NOISE LEVEL");  // noise_dec_lo is still 0
    EXPECT_EQ(tone->shownResult()->toneSoft.size(), 400u);
}

TEST_F(LevelViews, NothingRefreshesWithoutAnAnalyser) {
    context->analyser = nullptr;
    EXPECT_FALSE(tone->refresh());
    EXPECT_EQ(tone->shownDecayValue(), -1);
}

// Points of a path in order (every move and line end).
std::vector<juce::Point<float>> pointsOf(const juce::Path& path) {
    std::vector<juce::Point<float>> points;
    juce::Path::Iterator it(path);
    while (it.next()) {
        if (it.elementType == juce::Path::Iterator::startNewSubPath ||
            it.elementType == juce::Path::Iterator::lineTo)
            points.emplace_back(it.x1, it.y1);
    }
    return points;
}

TEST(LevelPath, FollowsTheCurveAndStopsOneValueAfterItsLastAudibleOne) {
    const juce::Rectangle<float> plot(10.0f, 20.0f, 400.0f, 60.0f);  // one pixel per value
    std::vector<float> curve(400, -kInf);
    curve[0] = 0.0f;
    curve[1] = kNaN;  // skipped
    curve[2] = -30.0f;
    curve[3] = -59.0f;
    curve[4] = -61.0f;
    curve[5] = -10.0f;  // the last value above -60 dB
    curve[6] = -70.0f;
    curve[7] = -20.0f - 50.0f;

    const auto tone = pointsOf(ui::levelPath(plot, curve, true));
    const std::vector<juce::Point<float>> expected = {
        {10.0f, 20.0f}, {10.5f, 20.0f}, {12.5f, 50.0f}, {13.5f, 79.0f},
        {14.5f, 80.0f}, {15.5f, 30.0f}, {16.5f, 80.0f},
    };
    EXPECT_EQ(tone, expected);

    const auto noise = pointsOf(ui::levelPath(plot, curve, false));
    EXPECT_EQ(noise, std::vector<juce::Point<float>>(expected.begin() + 1, expected.end()));

    // Nothing above -60 dB: the first point only (from the left edge for the tone).
    const std::vector<float> silent(400, -kInf);
    const auto silentTone = pointsOf(ui::levelPath(plot, silent, true));
    EXPECT_EQ(silentTone, (std::vector<juce::Point<float>>{{10.0f, 80.0f}, {10.5f, 80.0f}}));
    EXPECT_EQ(pointsOf(ui::levelPath(plot, silent, false)).size(), 1u);
    EXPECT_TRUE(ui::levelPath(plot, {}, true).isEmpty());
}

TEST(LevelPath, MapsLevelsAndColumns) {
    const juce::Rectangle<float> plot(0.0f, 10.0f, 800.0f, 120.0f);
    EXPECT_FLOAT_EQ(ui::curveX(plot, 0), 1.0f);
    EXPECT_FLOAT_EQ(ui::curveX(plot, 399), 799.0f);
    EXPECT_FLOAT_EQ(ui::levelY(plot, 0.0f), 10.0f);
    EXPECT_FLOAT_EQ(ui::levelY(plot, 6.0f), 10.0f);  // clamped at the top
    EXPECT_FLOAT_EQ(ui::levelY(plot, -30.0f), 70.0f);
    EXPECT_FLOAT_EQ(ui::levelY(plot, -90.0f), 130.0f);
    EXPECT_FLOAT_EQ(ui::levelY(plot, -kInf), 130.0f);
    EXPECT_FLOAT_EQ(ui::levelY(plot, kInf), 130.0f);

    // The curve's height at a column: interpolated between neighbours, NaN skipped.
    std::vector<float> curve(400, kNaN);
    curve[10] = 0.0f;
    curve[12] = -60.0f;
    EXPECT_FLOAT_EQ(ui::curveYAt(plot, curve, 2.0f * 11.5f), 70.0f);   // pos 11: between 10 and 12
    EXPECT_FLOAT_EQ(ui::curveYAt(plot, curve, 2.0f * 10.5f), 10.0f);   // on value 10
    EXPECT_FLOAT_EQ(ui::curveYAt(plot, curve, 0.0f), 10.0f);           // before: the first
    EXPECT_FLOAT_EQ(ui::curveYAt(plot, curve, 790.0f), 130.0f);        // after: the last
    EXPECT_FLOAT_EQ(ui::curveYAt(plot, std::vector<float>(400, kNaN), 100.0f), 130.0f);
    EXPECT_FLOAT_EQ(ui::curveYAt(plot, {}, 100.0f), 130.0f);
}

TEST(DecayMark, SitsAtTheDecayTimeOnTheLoudestNearbyValue) {
    const juce::Rectangle<float> plot(0.0f, 0.0f, 400.0f, 60.0f);
    // Tone decay 0: 2 ms, about 7 % along the axis.
    EXPECT_NEAR(ui::LevelView::decaySeconds(0), 0.002, 1e-9);
    EXPECT_EQ(juce::String(tavo::host::formatTime(ui::LevelView::decaySeconds(0))).toUpperCase(),
              "2.0 MS");
    const std::vector<float> silent(400, -kInf);
    const auto p0 = ui::LevelView::markPoint(plot, silent, 0);
    EXPECT_NEAR(p0.x, 400.0f * std::log(2.0f) / std::log(20000.0f), 1e-3f);
    EXPECT_FLOAT_EQ(p0.y, 60.0f);  // nothing sounds: on the floor line

    // Bin k = 27 for 2 ms (400 x 0.06999); the mark takes the loudest of bins 24..30.
    std::vector<float> curve(400, -50.0f);
    curve[23] = 0.0f;    // outside the seven bins
    curve[24] = -12.0f;  // inside
    curve[30] = -6.0f;   // inside, the loudest
    curve[31] = -1.0f;   // outside
    EXPECT_FLOAT_EQ(ui::LevelView::markPoint(plot, curve, 0).y, 6.0f);
    curve[30] = kNaN;
    EXPECT_FLOAT_EQ(ui::LevelView::markPoint(plot, curve, 0).y, 12.0f);

    // Long decays stay inside the plot; the last bins are searched from 393.
    std::vector<float> tail(400, -kInf);
    tail[393] = -30.0f;
    const auto p50 = ui::LevelView::markPoint(plot, tail, 50);
    EXPECT_LE(p50.x, 400.0f);
    EXPECT_EQ(juce::String(tavo::host::formatTime(ui::LevelView::decaySeconds(50))).toUpperCase(),
              juce::String(tavo::host::displayText(static_cast<int>(Param::tone_decay), 50, {}))
                  .toUpperCase());
}

// Alternately above and below the point at the columns the label test samples.
float zigzag(float x) { return std::fmod(x, 4.0f) < 2.0f ? 40.0f : 60.0f; }

TEST(DecayMark, PutsItsLabelWhereTheCurveIsNot) {
    const juce::Rectangle<float> plot(0.0f, 0.0f, 200.0f, 100.0f);
    const juce::Point<float> point(100.0f, 50.0f);
    const float tw = 30.0f;  // the box is 32 wide, 14 high
    struct Case {
        const char* what;
        std::function<float(float)> curveY;
        juce::Rectangle<float> box;
    };
    const Case cases[] = {
        {"on the floor: upper right", [](float) { return 100.0f; }, {106, 31, 32, 14}},
        {"high on the right: upper left", [](float x) { return x > 100.0f ? 40.0f : 100.0f; },
         {62, 31, 32, 14}},
        {"high everywhere: lower right", [](float) { return 40.0f; }, {106, 55, 32, 14}},
        {"high on the left, zigzag on the right: lower left",
         [](float x) { return x > 100.0f ? zigzag(x) : 40.0f; }, {62, 55, 32, 14}},
        {"crossing all four: upper right", zigzag, {106, 31, 32, 14}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::markLabelBox(plot, point, tw, c.curveY), c.box) << c.what;

    // Near a corner the boxes are moved inside the plot.
    EXPECT_EQ(ui::markLabelBox(plot, {195.0f, 5.0f}, tw, [](float) { return 100.0f; }),
              juce::Rectangle<float>(168, 0, 32, 14));
    EXPECT_EQ(ui::markLabelBox(plot, {2.0f, 98.0f}, tw, [](float) { return 0.0f; }),
              juce::Rectangle<float>(8, 79, 32, 14));
}

// Pixels of the plot drawn in (nearly) full ink: only curves and marks are.
int inkPixels(const juce::Image& image, juce::Rectangle<int> area) {
    const auto ink = ui::theme::palette().ink;
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x) {
            const auto c = image.getPixelAt(x, y);
            if (std::abs(c.getRed() - ink.getRed()) < 12 && std::abs(c.getGreen() - ink.getGreen()) < 12 &&
                std::abs(c.getBlue() - ink.getBlue()) < 12)
                ++n;
        }
    return n;
}

juce::Image snapshot(juce::Component& view) {
    juce::Image image(juce::Image::RGB, view.getWidth(), view.getHeight(), true);
    juce::Graphics g(image);
    g.fillAll(ui::theme::palette().bg);
    view.paintEntireComponent(g, true);
    return image;
}

TEST_F(LevelViews, DrawsCurvesOnlyWithAResultAndFadedWhenMixedOut) {
    const auto plot = ui::frameOf(tone->getLocalBounds().toFloat()).plot.toNearestInt();
    tone->refresh();
    EXPECT_EQ(inkPixels(snapshot(*tone), plot), 0);  // frame and grid only

    settle();
    EXPECT_GT(inkPixels(snapshot(*tone), plot), 50);

    set(0, Param::mix, 0);  // the tone is mixed out: drawn at alpha 0.35
    tone->refresh();
    EXPECT_EQ(inkPixels(snapshot(*tone), plot), 0);
    EXPECT_GT(inkPixels(snapshot(*noise), plot), 50);
}

}  // namespace
