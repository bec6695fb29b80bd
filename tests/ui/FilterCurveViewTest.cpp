// The filter curve view: the analytic response of each filter type, the axes, and
// what an edit repaints.

#include "ui/FilterCurveView.h"

#include "plugin/HostParams.h"
#include "plugin/PluginProcessor.h"
#include "ui/Context.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

using tavo::Param;

TEST(FilterResponse, MatchesTheKnownPointsOfEachType) {
    const double cutoff25 = tavo::host::filterCutoffHz(0, 25);
    struct Case {
        int type, freq, res;
        double hz, db, tolerance;
    };
    const double cutoffBp = tavo::host::filterCutoffHz(2, 25);
    // At the cutoff a section at resonance 0 (damping just under 1) passes 1 / (2 x
    // damping) of its pass-band level: -6.02 dB; two sections -12.04 dB. A band-pass
    // section passes 2 x its input level there (13312 / 32768 at resonance 0).
    // Levels are relative to the LP12 pass band (4 x 5600 / 32768); the two-section
    // types square the section's gain first.
    auto relative = [](double m) { return 20.0 * std::log10(m / 0.68359375); };
    const double bandPeak = relative(2.0 * 13312.0 / 32768.0);
    const double bandPeak2 = relative(std::pow(2.0 * 13312.0 / 32768.0, 2.0));
    const double lowPass2 = relative(std::pow(4.0 * 6656.0 / 32768.0, 2.0));
    const Case cases[] = {
        {0, 25, 0, 20.0, 0.0, 0.05},      // LP12 at resonance 0: 0 dB far below the cutoff
        {0, 25, 0, 1000.0, -2.0, 0.1},
        {0, 25, 20, cutoff25, 3.4, 0.1},  // full resonance lifts the cutoff
        {1, 25, 0, 20.0, -0.3, 0.05},     // LP24: the squared section
        {0, 25, 0, cutoff25, -6.02, 0.01},
        {1, 25, 0, tavo::host::filterCutoffHz(1, 25), lowPass2 - 12.04, 0.02},
        {2, 25, 0, cutoffBp, bandPeak, 0.01},
        {3, 25, 0, cutoffBp, bandPeak2, 0.02},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ui::filterResponseDb(c.type, c.freq, c.res, c.hz), c.db, c.tolerance)
            << "type " << c.type << ", freq " << c.freq << ", res " << c.res << ", " << c.hz << " Hz";

    EXPECT_NEAR(cutoff25, 1935.65, 0.01);
    EXPECT_EQ(juce::String(tavo::host::formatHz(cutoff25)).toUpperCase(), "1.94 KHZ");
    EXPECT_NEAR(tavo::host::filterCutoffHz(0, 0), 50.0, 1e-9);
    EXPECT_NEAR(tavo::host::filterCutoffHz(0, 50), 17100.0, 1.0);
}

TEST(FilterResponse, ShapesFollowTheirTypes) {
    // Band-passes peak near the cutoff and fall away on both sides; high-passes rise
    // towards it; the floor is -180 dB.
    const double fc = tavo::host::filterCutoffHz(2, 25);
    for (int type : {2, 3}) {
        const double peak = ui::filterResponseDb(type, 25, 10, fc);
        EXPECT_GT(peak, ui::filterResponseDb(type, 25, 10, fc / 4.0) + 6.0) << type;
        EXPECT_GT(peak, ui::filterResponseDb(type, 25, 10, fc * 4.0) + 6.0) << type;
    }
    for (int type : {4, 5, 6})
        EXPECT_LT(ui::filterResponseDb(type, 25, 0, 100.0), ui::filterResponseDb(type, 25, 0, 5000.0)) << type;
    EXPECT_GE(ui::filterResponseDb(6, 25, 0, 0.0), -180.0);  // HPHC has a zero at 0 Hz
    EXPECT_NEAR(ui::filterResponseDb(6, 25, 0, 0.0), -180.0, 1e-9);

    // Types and resonances out of range are the nearest valid ones.
    for (double hz : {20.0, 500.0, 5000.0}) {
        EXPECT_EQ(ui::filterResponseDb(9, 30, 5, hz), ui::filterResponseDb(6, 30, 5, hz));
        EXPECT_EQ(ui::filterResponseDb(-2, 30, 5, hz), ui::filterResponseDb(0, 30, 5, hz));
        EXPECT_EQ(ui::filterResponseDb(1, 30, 40, hz), ui::filterResponseDb(1, 30, 20, hz));
        EXPECT_EQ(ui::filterResponseDb(1, 70, -3, hz), ui::filterResponseDb(1, 50, 0, hz));
    }
}

TEST(FilterResponse, AxesSpanTwentyHertzToTwentyKilohertz) {
    EXPECT_NEAR(ui::FilterCurveView::frequencyFraction(20.0), 0.0, 1e-12);
    EXPECT_NEAR(ui::FilterCurveView::frequencyFraction(1000.0), 0.5663233399391174, 1e-7);
    EXPECT_NEAR(ui::FilterCurveView::frequencyFraction(20000.0), 1.0, 1e-12);
    EXPECT_NEAR(ui::FilterCurveView::frequencyFraction(19023.92578125), 0.9928, 1e-4);  // the last point

    const juce::Rectangle<float> plot(0.0f, 10.0f, 200.0f, 60.0f);
    EXPECT_FLOAT_EQ(ui::FilterCurveView::responseY(plot, 24.0), 10.0f);
    EXPECT_FLOAT_EQ(ui::FilterCurveView::responseY(plot, 0.0), 28.0f);
    EXPECT_FLOAT_EQ(ui::FilterCurveView::responseY(plot, -42.0), 70.0f);
    EXPECT_FLOAT_EQ(ui::FilterCurveView::responseY(plot, -100.0), 70.0f);
}

struct FilterView : ::testing::Test {
    FilterView() {
        folder.createDirectory();
        setenv("HOME", folder.getFullPathName().toRawUTF8(), 1);
        setenv("TAVO_VIVOR_TEST_DATA_DIR", folder.getFullPathName().toRawUTF8(), 1);
        processor = std::make_unique<PluginProcessor>();
        context = std::make_unique<ui::Context>(processor.get(), nullptr);
        view = std::make_unique<ui::FilterCurveView>(*context, 4);
        view->setSize(300, 150);
    }
    ~FilterView() override {
        view.reset();
        context.reset();
        processor.reset();
        folder.deleteRecursively();
    }
    void set(Param p, int value) {
        auto* prm = context->param(4, static_cast<int>(p));
        prm->setValueNotifyingHost(prm->convertTo0to1(static_cast<float>(value)));
    }

    juce::ScopedJuceInitialiser_GUI gui;
    juce::File folder = juce::File::createTempFile("tavo-filter");
    std::unique_ptr<PluginProcessor> processor;
    std::unique_ptr<ui::Context> context;
    std::unique_ptr<ui::FilterCurveView> view;
};

TEST_F(FilterView, RepaintsOnlyForTheFilterParameters) {
    EXPECT_TRUE(view->refresh());  // the first refresh always repaints
    EXPECT_FALSE(view->refresh());
    for (Param p : {Param::noise_filter_env, Param::noise_decay, Param::tone_pitch, Param::tone_wave,
                    Param::mix, Param::level})
        set(p, 3);
    EXPECT_FALSE(view->refresh());
    for (Param p : {Param::noise_filter_type, Param::noise_filter_freq, Param::noise_filter_res}) {
        set(p, 5);
        EXPECT_TRUE(view->refresh()) << tavo::paramInfo(p).name;
        EXPECT_FALSE(view->refresh());
    }
}

TEST_F(FilterView, PaintsEveryTypeInsideItsBounds) {
    for (int type = 0; type <= 6; ++type) {
        set(Param::noise_filter_type, type);
        set(Param::noise_filter_res, 20);
        view->refresh();
        juce::Image image(juce::Image::RGB, 300, 150, true);
        juce::Graphics g(image);
        view->paintEntireComponent(g, true);  // must not assert or draw outside
    }
}

}  // namespace
