#pragma once

// A channel's level over time after a hit, as a small read-only graph: the tone or
// the noise level in dB (0 dB at the top, -60 dB at the bottom) on a logarithmic time
// axis from 1 ms to 20 s, the loud hit's curve (velocity 127) thick, the soft hit's
// (velocity 40) thin when the part's dec_lo is above 0, and a mark at the time the
// part's decay parameter stands for. The curves come from the hit analyser; the
// editor's timer calls refresh(). ToneEnvelopeView and NoiseEnvelopeView are its two
// forms.
//
// Message thread only. The shown result is immutable and read without a lock.

#include "engine/core/ParamTable.h"
#include "ui/HitAnalyser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ui {

class Context;

class LevelView : public juce::Component {
public:
    LevelView(Context& ctx, int channel, bool noise);

    // Asks the analyser for the channel's curves under the current level key and
    // repaints when the result object, the decay value or the mixed-out state
    // changed. Returns whether it repainted. Does nothing without an analyser.
    bool refresh();

    void paint(juce::Graphics& g) override;

    // "TONE LEVEL" or "NOISE LEVEL", with "   THIN LINE: SOFT HIT" when the shown
    // result has a soft curve for this part.
    juce::String title() const;

    // The analysis key of a channel: its current sound parameters, with those that do
    // not shape the level curves put back to their defaults (noise filter type,
    // frequency, resonance and envelope, distortion, EQ, level, click, mute group and
    // pan), mix set to 20 and echo feedback and amount to 0.
    static tavo::ChannelParams levelKey(const Context& ctx, int channel);

    // The decay time in seconds that a decay parameter value stands for.
    static double decaySeconds(int decay);

    // The decay mark's point: at the decay time on the time axis, at the height of the
    // loudest of the seven curve values around it (the bottom edge when none is finite).
    static juce::Point<float> markPoint(const juce::Rectangle<float>& plot,
                                        const std::vector<float>& loud, int decay);

    const std::shared_ptr<const HitAnalyser::Result>& shownResult() const { return result; }
    int shownDecayValue() const { return shownDecay; }
    bool mixedOut() const { return outOfMix; }
    bool showsNoise() const { return noise; }

private:
    Context* ctx;
    int channel;
    bool noise;
    std::shared_ptr<const HitAnalyser::Result> result;
    int shownDecay = -1;
    bool outOfMix = false;
};

}  // namespace ui
