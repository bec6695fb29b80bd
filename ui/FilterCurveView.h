#pragma once

// The noise filter's frequency response as a small read-only graph of a channel page:
// the magnitude in dB of the channel's noise filter (type, cutoff, resonance) from
// 20 Hz to 20 kHz, +18 dB at the top and -42 dB at the bottom, with a mark at the
// cutoff. Computed from an analytic model of the engine's filter, so no audio is
// rendered. The editor's timer calls refresh().
//
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui {

class Context;

// The response in dB of the noise filter with the given type (0..6: LP12, LP24, BP6,
// BP12, HP12, HP24, HPHC; others clamped), noise_filter_freq and noise_filter_res
// values at frequency hz; at least -180 dB. 0 dB is the level of the 12 dB low-pass at
// resonance 0 well below its cutoff.
double filterResponseDb(int type, int freq, int res, double hz);

class FilterCurveView : public juce::Component {
public:
    FilterCurveView(Context& ctx, int channel);

    // Reads the channel's filter type, frequency and resonance and repaints when one
    // of them changed. Returns whether it repainted.
    bool refresh();

    void paint(juce::Graphics& g) override;

    // The fraction of the plot width at which a frequency is drawn: 20 Hz at 0,
    // 20 kHz at 1 (logarithmic).
    static double frequencyFraction(double hz);
    // The y of a level (dB) in a plot: +18 dB at the top edge, below -42 dB the bottom.
    static float responseY(const juce::Rectangle<float>& plot, double db);

private:
    Context* ctx;
    int channel;
    int shownType = -1;
    int shownFreq = -1;
    int shownRes = -1;
};

}  // namespace ui
