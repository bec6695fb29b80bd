#pragma once

// A value drawn as text, optionally after a caption (for readouts such as
// "TEMPO 120"). It edits like any parameter control; the page sets its look.

#include "ui/ParamControl.h"
#include "ui/Theme.h"

namespace ui {

class ValueText : public ParamControl {
public:
    using ParamControl::ParamControl;

    // The formatter's text of the value when set, else the compact value text.
    juce::String valueText() const override;
    void paint(juce::Graphics&) override;

    juce::String caption;
    float textHeight = 14.0f;
    juce::Colour Palette::*colour = &Palette::ink;
    juce::Colour Palette::*captionColour = &Palette::inkDim;
    juce::Colour Palette::*hoverColour = &Palette::ink;
    juce::Justification justification = juce::Justification::centredLeft;
    bool semibold = false;
    std::function<juce::String(int)> formatter;
};

}  // namespace ui
