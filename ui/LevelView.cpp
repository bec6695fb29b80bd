/*
 * Shows one part of a channel's sound, tone or noise, as a level curve with a decay mark.
 * refresh() builds a key from the channel's parameters, hands it to the analyser and keeps the
 * result it gets back, which may still belong to an older key; a later call picks up the newer
 * one. paint() works from that stored result, decay value and mix state, so a parameter change
 * shows once refresh() has run. The time axis is logarithmic, and the grid and the mark use the
 * same fraction of it.
 */
#include "ui/LevelView.h"

#include "engine/core/EngineConstants.h"
#include "plugin/HostParams.h"
#include "ui/Context.h"
#include "ui/PlotDrawing.h"
#include "ui/Theme.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ui {
namespace {

using tavo::Param;

constexpr juce::uint8 kGridAlpha = 0x24;
constexpr float kOutOfMixAlpha = 0.35f;
constexpr float kSoftAlpha = 0.6f;
constexpr double kLogTimeSpan = 9.903487552536127;  // ln 20000: 1 ms .. 20 s

// The parameters that do not shape the level curves: back to their defaults in the key.
constexpr Param kOutsideKey[] = {
    Param::noise_filter_type, Param::noise_filter_freq, Param::noise_filter_res,
    Param::dist_amount,       Param::dist_type,         Param::eq_gain,
    Param::eq_freq,           Param::level,             Param::click_level,
    Param::click_type,        Param::mute_group,        Param::noise_filter_env,
    Param::pan,
};

int valueOr0(const Context& ctx, int channel, Param p) {
    return Context::valueOf(ctx.param(channel, static_cast<int>(p)));
}

// Rounds to the nearest step and limits the result to a byte: 0.35 gives 89, and a soft curve out
// of the mix, 0.6 x 0.35 = 0.21, gives 54.
juce::uint8 alphaByte(float alpha) {
    return static_cast<juce::uint8>(std::clamp(std::round(255.0f * alpha), 0.0f, 255.0f));
}

}  // namespace

LevelView::LevelView(Context& context, int channelIndex, bool showsNoisePart)
    : ctx(&context), channel(channelIndex), noise(showsNoisePart) {
    // Mouse events pass through the graph to whatever lies beneath it.
    setInterceptsMouseClicks(false, false);
}

tavo::ChannelParams LevelView::levelKey(const Context& ctx, int channel) {
    tavo::ChannelParams key;
    const tavo::ChannelParams defaults;
    // A parameter the context does not have keeps its default in the key.
    for (int i = 0; i < tavo::kNumParams; ++i)
        if (auto* p = ctx.param(channel, i)) key[i] = Context::valueOf(p);
    // With these fixed, turning one of them leaves the key equal and so asks for no new render.
    for (Param p : kOutsideKey) key[p] = defaults[p];
    // 20 lies inside 1..39, where refresh() counts neither part as mixed out, so one result serves
    // both the tone and the noise view.
    key[Param::mix] = 20;
    key[Param::echo_feedback] = 0;
    key[Param::echo_amount] = 0;
    return key;
}

bool LevelView::refresh() {
    if (ctx->analyser == nullptr) return false;
    auto r = ctx->analyser->request(channel, levelKey(*ctx, channel));
    // Decay and mix are read live, so the mark and the fading can change before a new curve
    // arrives. Mix has to be read here because the key holds a fixed value for it.
    const int d = valueOr0(*ctx, channel, noise ? Param::noise_decay : Param::tone_decay);
    const int m = valueOr0(*ctx, channel, Param::mix);
    const bool out = noise ? m > 39 : m < 1;
    // Comparing pointers is enough, since a published result does not change and new curves come
    // as a new object.
    if (r == result && d == shownDecay && out == outOfMix) return false;
    result = std::move(r);
    shownDecay = d;
    outOfMix = out;
    repaint();
    return true;
}

double LevelView::decaySeconds(int decay) {
    // The bracket is a count of ticks: decay 0 gives 38.09 and decay 1 about 0.1146 x 673.92 +
    // 38.09 = 115.3, with each further step growing by a factor of about 1.1146.
    return ((std::pow(1.1146037952, decay) - 1.0) * 673.91886 + 38.0859375) / tavo::kTickRate;
}

juce::Point<float> LevelView::markPoint(const juce::Rectangle<float>& plot,
                                        const std::vector<float>& loud, int decay) {
    const double t = decaySeconds(decay);
    // The share of the time axis, 0 at 1 ms and 1 at 20 s; shorter times count as 1 ms. For 0.1 s
    // it is 4.605 / 9.903 = 0.465, which makes k 186 and the window 183..189.
    const double f = std::log(std::max(t, 0.001) / 0.001) / kLogTimeSpan;
    const int k = static_cast<int>(std::clamp(std::floor(400.0 * f), 0.0, 399.0));
    float v = -std::numeric_limits<float>::infinity();
    bool any = false;
    // The window is cut off at the ends rather than shifted: k = 0 reads 0..3 and k = 399 reads
    // 396..399. An empty curve makes hi -1, so the loop does not run and v stays at -inf.
    const int hi = std::min(std::min(k, 396) + 3, static_cast<int>(loud.size()) - 1);
    for (int i = std::max(k, 3) - 3; i <= hi; ++i) {
        const float x = loud[static_cast<size_t>(i)];
        if (std::isnan(x)) continue;
        v = any ? std::max(v, x) : x;
        any = true;
    }
    return {plot.getX() + plot.getWidth() * static_cast<float>(std::clamp(f, 0.0, 1.0)),
            levelY(plot, v)};
}

juce::String LevelView::title() const {
    juce::String text = noise ? "NOISE LEVEL" : "TONE LEVEL";
    if (result != nullptr && !(noise ? result->noiseSoft : result->toneSoft).empty())
        text += "   THIN LINE: SOFT HIT";
    return text;
}

void LevelView::paint(juce::Graphics& g) {
    const auto& p = theme::palette();
    const std::vector<float>* soft = nullptr;
    if (result != nullptr) {
        const auto& curve = noise ? result->noiseSoft : result->toneSoft;
        if (!curve.empty()) soft = &curve;
    }

    const PlotFrame frame = drawFrame(g, getLocalBounds().toFloat(), title());
    const auto& plot = frame.plot;
    const float w = plot.getWidth(), h = plot.getHeight();

    // Each fraction is ln(t / 1 ms) / ln 20000, so 10 ms lies at 2.3026 / 9.9035 = 0.2325 and each
    // further decade adds the same amount. A change to the axis span has to be carried into these
    // numbers.
    static const struct {
        double fraction;
        const char* text;
    } kTimes[] = {{0.23250244557857513, "10 MS"},
                  {0.46500489115715027, "100 MS"},
                  {0.6975073218345642, "1 S"},
                  {0.9300097823143005, "10 S"}};
    for (const auto& t : kTimes) drawTimeGridLine(g, frame, t.fraction, t.text);

    const juce::Font gridFont = label(11.5f, false, 0.045f);
    for (int db : {20, 40}) {
        const float y = std::round(plot.getY() + h * static_cast<float>(db) / 60.0f);
        g.setColour(p.ink.withAlpha(kGridAlpha));
        g.fillRect(plot.getX(), y, w, 1.0f);
        g.setColour(p.inkDim);
        drawText(g, "-" + juce::String(db) + " DB", {plot.getX() + w - 40.0f, y - 14.0f, 40.0f, 13.0f},
                 gridFont, juce::Justification::bottomRight);
    }
    g.setColour(p.ink.withAlpha(kGridAlpha));
    g.fillRect(plot.getX(), plot.getY() + h, w, 1.0f);

    // Frame, grid and title are already drawn, so the view shows an empty graph until a first
    // result arrives.
    if (result == nullptr) return;
    const float a = outOfMix ? kOutOfMixAlpha : 1.0f;
    const auto& loud = noise ? result->noiseLoud : result->toneLoud;
    const juce::PathStrokeType::JointStyle joint = juce::PathStrokeType::curved;
    // The soft curve goes first so that the loud one lies on top where they cross.
    if (soft != nullptr) {
        g.setColour(p.ink.withAlpha(alphaByte(kSoftAlpha * a)));
        g.strokePath(levelPath(plot, *soft, !noise),
                     juce::PathStrokeType(1.5f, joint, juce::PathStrokeType::rounded));
    }
    g.setColour(p.ink.withAlpha(alphaByte(a)));
    g.strokePath(levelPath(plot, loud, !noise),
                 juce::PathStrokeType(2.0f, joint, juce::PathStrokeType::rounded));

    const auto point = markPoint(plot, loud, shownDecay);
    const juce::String text =
        juce::String(tavo::host::formatTime(decaySeconds(shownDecay))).toUpperCase();
    drawMark(g, plot, point, text, [&plot, &loud](float px) { return curveYAt(plot, loud, px); },
             a);
}

}  // namespace ui
