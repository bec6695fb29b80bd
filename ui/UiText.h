#pragma once

// The interface's own forms of parameter values, beside the host's terse texts: a
// compact upper-case form for control faces and segment labels (shortValue), a
// spelled-out form for tooltips and choice menus (fullValue), a tone wave's list entry
// split into its code and its name, and MIDI note names.
//
// Pure functions of constant tables and tavo::host::listNames; any thread may call
// them. `param` is a tavo::Param number (0..33); `fallback` is the parameter's own
// text of the value, returned for every parameter without a form of its own here.

#include <juce_core/juce_core.h>

namespace uitext {

// The code of a tone wave (tone_wave 0..39), e.g. "A1"; "?" out of range.
juce::String waveCode(int wave);

// The name of a tone wave in capitals, e.g. "SINE"; empty out of range.
juce::String waveName(int wave);

// The compact text: noise_atk_mode ("AD", "LFO 2", "CLAP 1"), tone_punch ("OFF",
// "LEVEL 1", ..., "OCTAVE DOWN") and click_type (the fallback, " · ", the family and
// its number: "P4 · PULSE 4"); the fallback for every other parameter.
juce::String shortValue(int param, int value, const juce::String& fallback);

// The spelled-out text of the list parameters (filter type, noise envelope mode,
// decay types, distortion type, punch, click type); the fallback for the others.
juce::String fullValue(int param, int value, const juce::String& fallback);

// A MIDI note (clamped to 0..127) as its name and octave: 60 is "C3", 0 is "C-2".
juce::String noteName(int note);

}  // namespace uitext
