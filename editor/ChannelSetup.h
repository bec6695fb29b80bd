#pragma once

// The small functions a channel page gives its controls: the five setup rows of a
// channel (MIDI note with MIDI learn, velocity curve, chromatic mode, the chromatic
// MIDI channel, output), the labels that follow the tone wave and the noise attack
// mode, and the in-use tests. Setup values are not host parameters: the rows store
// them as the processor's requests, which its audio thread applies at its next block.
// Only the velocity curve is part of the undo history. Message thread only.

#include "ui/SetupRow.h"

#include <memory>
#include <vector>

class PluginProcessor;

namespace ui {

class Context;

namespace setup {

// Value texts of the rows.
juce::String noteText(int v);      // "C1 · 36"
juce::String velocityText(int v);  // "LIN", "LOG 1".."LOG 3", "OFFSET 1", "OFFSET 2"
juce::String chromaticText(int v); // "ON" / "OFF"
juce::String outputText(int v);    // "MAIN" / "OUT n"

// The five rows of a channel, in order; a channel outside 0..5 reads channel 0 or 5
// and stores nothing. Tavo Vivor Single has only "VELOCITY" and "CHROMATIC". The "MIDI NOTE" row's menu offers "Learn from the next note".
std::vector<std::unique_ptr<SetupRow>> makeRows(PluginProcessor* processor, int channel);

// The "Learn" action: makes the channel the learn target, or cancels when it is.
void toggleLearn(PluginProcessor& processor, int channel);

// The label of a wave-dependent tone knob (parameters 17, 19, 18, 20) for a wave.
juce::String toneKnobLabel(int wave, int param);

// The noise attack knob's label for a noise_atk_mode value.
juce::String attackLabel(int mode);

}  // namespace setup
}  // namespace ui
