#pragma once

// A parameter as a thin horizontal bar over a faint track, dragged sideways (or up).
// A click on it never opens the text entry; one opened from its menu sits at its top
// left.

#include "ui/ParamControl.h"

namespace ui {

class LevelBar : public ParamControl {
public:
    using ParamControl::ParamControl;

    juce::Rectangle<int> valueArea() const override;
    bool horizontalDrag() const override;
    void paint(juce::Graphics&) override;

    // The track and the bar for the current value, in local coordinates.
    juce::Rectangle<float> trackArea() const;
    juce::Rectangle<float> barArea() const;
};

}  // namespace ui
