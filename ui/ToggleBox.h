#pragma once

// An on/off box: filled in ink when on (its text in the background colour), a 1 px
// outline when off. Every click flips it; a double click therefore flips it twice
// and does not reset.

#include "ui/ParamControl.h"

namespace ui {

class ToggleBox : public ParamControl {
public:
    using ParamControl::ParamControl;

    bool clicked(const juce::MouseEvent&) override;
    bool resetsOnDoubleClick() const override;
    void paint(juce::Graphics&) override;

    juce::String text;
    float textHeight = 13.0f;
};

}  // namespace ui
