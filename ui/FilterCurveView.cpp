/*
 * Works out a noise filter's gain at a frequency from a formula and draws it as a curve. paint()
 * reads the three parameters, samples filterResponseDb() at 201 frequencies and places the results
 * with frequencyFraction() and responseY(), which also place the cutoff mark. refresh() keeps the
 * values it last saw and asks for a repaint when one differs; paint() reads its own, so it shows
 * the parameters as they are when it runs.
 */
#include "ui/FilterCurveView.h"

#include "engine/core/EngineConstants.h"
#include "engine/core/ParamTable.h"
#include "plugin/HostParams.h"
#include "ui/Context.h"
#include "ui/PlotDrawing.h"
#include "ui/Theme.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace ui {
namespace {

using tavo::Param;
using Complex = std::complex<double>;

using tavo::kEngineRate;
constexpr double kMaxCutoff = 18662.109375;   // the filter's cutoff never goes higher
constexpr double kTopFrequency = 19023.92578125;  // the curve's last point
constexpr double kLogFrequencySpan = 6.907755278982137;  // ln 1000: 20 Hz .. 20 kHz
constexpr juce::uint8 kGridAlpha = 0x24;

// Per filter type: the input level at full resonance and at resonance 0, and the
// cutoff map's scale and offset (the engine's own values).
constexpr double kLo[7] = {1812, 2560, 21539, 21539, 7215, 10240, 2560};
constexpr double kHi[7] = {5600, 6656, 13312, 13312, 21048, 26624, 6656};
constexpr double kScale[7] = {32767, 32113, 32767, 32767, 32113, 31457, 32767};
constexpr double kOffset[7] = {0, 655, 0, 0, 0, 0, 0};

constexpr const char* kNames[7] = {"LP12", "LP24", "BP6", "BP12", "HP12", "HP24", "HPHC"};

int valueOr0(const Context& ctx, int channel, Param p) {
    return Context::valueOf(ctx.param(channel, static_cast<int>(p)));
}

}  // namespace

double filterResponseDb(int type, int freq, int res, double hz) {
    const int t = std::clamp(type, 0, 6);
    const auto ti = static_cast<size_t>(t);
    const double fc = std::min(tavo::host::filterCutoffHz(t, freq), kMaxCutoff);

    const int r = std::clamp(res, 0, 20);
    // Resonance 0 gets full scale directly, as 20 x 1638 would stop at 32760; 1 gives 31122 and 20
    // gives 0.
    const double rw = r == 0 ? 32767.0 : (20.0 - r) * 1638.0;
    // Runs from about 1 at resonance 0 down to 3584 / 32768 = 0.109 at 20; the added 3584 keeps it
    // above 0, so the peak at the cutoff stays finite.
    const double damping = (rw * 29184.0 / 32768.0 + 3584.0) / 32768.0;
    const double g0 =
        (kLo[ti] + (kHi[ti] - kLo[ti]) * (32767.0 - (32767.0 - rw) * (32767.0 - rw) / 32768.0) / 32768.0) /
        32768.0;
    const double fw = freq >= 50 ? 32767.0 : std::max(freq, 0) * 655.0;
    const double q = fw * kScale[ti] / 32768.0 + kOffset[ti];
    const double qn = std::clamp(q, 0.0, 32767.0) / 32768.0;

    // The tangent makes up for the frequency warping of the bilinear transform, so the digital
    // filter's corner falls on fc.
    const double b = std::tan(std::numbers::pi * fc / kEngineRate);
    const double omega = 2.0 * std::numbers::pi * hz / kEngineRate;
    const Complex z1 = std::polar(1.0, -omega);  // z^-1
    const Complex z2 = z1 * z1;
    const double hb2 = 2.0 * damping * b;
    const double b2 = b * b;
    const Complex den = Complex(1.0 + hb2 + b2) + Complex(2.0 * b2 - 2.0) * z1 + Complex(1.0 - hb2 + b2) * z2;

    Complex num;
    double k;
    switch (t) {
        case 0:
        case 1:
            num = b2 * (1.0 + z1) * (1.0 + z1);
            k = 4.0 * g0;
            break;
        case 2:
        case 3:
            num = b * (1.0 - z2);
            // At the cutoff num / den is 1 / (2 x damping), so this factor leaves a section a peak
            // of 2 x g0: for BP6 at resonance 0 about 0.8125, or +1.5 dB.
            k = 4.0 * damping * g0;
            break;
        case 4:
        case 5:
            num = (1.0 - z1) * (1.0 - z1);
            k = (1.0 + hb2 + b2) * g0 *
                (1.0 - 0.9766 * (0.5 * qn * qn * qn + 0.25 * qn * qn + 0.25 * qn));
            break;
        default:
            num = (1.0 + z1) * (1.0 + z1) * (1.0 - z1) * (1.0 - z1);
            k = (1.0 + hb2 + b2) * g0 * (1.0 - qn * damping * (1.0 - damping));
            break;
    }
    double m = k * std::abs(num / den);
    if (t == 1 || t == 3 || t == 5 || t == 6) m *= m;  // two sections in the engine
    // The divisor is 4 x 5600 / 32768, the gain k of type 0 at resonance 0, which puts that
    // passband at 0 dB. The floor of 1e-9 keeps log10 from being given 0.
    return 20.0 * std::log10(std::max(m / 0.68359375, 1e-9));
}

FilterCurveView::FilterCurveView(Context& context, int channelIndex)
    : ctx(&context), channel(channelIndex) {
    setInterceptsMouseClicks(false, false);
}

bool FilterCurveView::refresh() {
    const int type = valueOr0(*ctx, channel, Param::noise_filter_type);
    const int freq = valueOr0(*ctx, channel, Param::noise_filter_freq);
    const int res = valueOr0(*ctx, channel, Param::noise_filter_res);
    if (type == shownType && freq == shownFreq && res == shownRes) return false;
    shownType = type;
    shownFreq = freq;
    shownRes = res;
    repaint();
    return true;
}

double FilterCurveView::frequencyFraction(double hz) { return std::log(hz / 20.0) / kLogFrequencySpan; }

float FilterCurveView::responseY(const juce::Rectangle<float>& plot, double db) {
    // The negated test sends NaN to the bottom edge as well. Otherwise 60 dB span the height: 0 dB
    // lies 0.3 of the way down and -24 dB 0.7, where paint() draws its two level lines.
    if (!(db >= -42.0)) return plot.getBottom();
    return plot.getY() + plot.getHeight() * static_cast<float>((18.0 - std::min(db, 18.0)) / 60.0);
}

void FilterCurveView::paint(juce::Graphics& g) {
    const auto& p = theme::palette();
    const int type = valueOr0(*ctx, channel, Param::noise_filter_type);
    const int freq = valueOr0(*ctx, channel, Param::noise_filter_freq);
    const int res = valueOr0(*ctx, channel, Param::noise_filter_res);

    const juce::String title = "FILTER " + kDot + " " + kNames[std::clamp(type, 0, 6)];
    const PlotFrame frame = drawFrame(g, getLocalBounds().toFloat(), title);
    const auto& plot = frame.plot;
    const float w = plot.getWidth(), h = plot.getHeight();

    // The three fractions are frequencyFraction() of 100, 1000 and 10000 Hz, so they must change
    // with its range.
    drawTimeGridLine(g, frame, 0.23298999667167664, "100");
    drawTimeGridLine(g, frame, 0.5663233399391174, "1K");
    drawTimeGridLine(g, frame, 0.8996566534042358, "10K");

    g.setColour(p.faint);
    g.fillRect(plot.getX(), std::round(plot.getY() + 0.3f * h), w, 1.0f);
    g.setColour(p.ink.withAlpha(kGridAlpha));
    g.fillRect(plot.getX(), std::round(plot.getY() + 0.7f * h), w, 1.0f);

    juce::Path curve;
    for (int i = 0; i <= 200; ++i) {
        // Equal steps of i are equal frequency ratios, hence evenly spaced points in x; the last
        // is 20 x 951.196 = 19023.9 Hz, which is kTopFrequency.
        const double hz = 20.0 * std::pow(951.1962890625, i / 200.0);
        const float x = plot.getX() + w * static_cast<float>(frequencyFraction(hz));
        const float y = responseY(plot, filterResponseDb(type, freq, res, hz));
        if (i == 0)
            curve.startNewSubPath(x, y);
        else
            curve.lineTo(x, y);
    }
    g.setColour(p.ink);
    g.strokePath(curve, juce::PathStrokeType(2.0f, juce::PathStrokeType::curved,
                                             juce::PathStrokeType::rounded));

    const double fc = std::min(tavo::host::filterCutoffHz(type, freq), kTopFrequency);
    const juce::Point<float> point(plot.getX() + w * static_cast<float>(frequencyFraction(fc)),
                                   responseY(plot, filterResponseDb(type, freq, res, fc)));
    const juce::String text = juce::String(tavo::host::formatHz(fc)).toUpperCase();
    // The function passed on gives the curve's y for an x by undoing frequencyFraction(): a third
    // of the width is 200 Hz. Right of the last curve point it answers the bottom edge.
    drawMark(g, plot, point, text,
             [plot, type, freq, res](float px) {
                 const double hz = 20.0 * std::pow(1000.0, (px - plot.getX()) / plot.getWidth());
                 if (hz > kTopFrequency) return plot.getBottom();
                 return responseY(plot, filterResponseDb(type, freq, res, hz));
             },
             1.0f);
}

}  // namespace ui
