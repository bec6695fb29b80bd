#pragma once

// A ring knob with its caption and value text below it: the ring is `size` pixels
// across (stroke 8 from size 80 up, else 6), the caption sits 4 px below it and the
// value below the caption; the whole control is size + labelHeight + valueHeight + 13
// pixels high. The value arc runs from the start of the track, or from the top for a
// centred knob (which shows a small tick at its middle value). A click on the value
// text opens the text entry (the list, anywhere on the knob, for a choice parameter).

#include "ui/ParamControl.h"

namespace ui {

class Knob : public ParamControl {
public:
    Knob(Context& ctx, int channel, int index, float size);

    juce::Rectangle<int> valueArea() const override;
    bool clicked(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

    // The stroke width for a ring size.
    static float strokeFor(float size) { return size >= 80.0f ? 8.0f : 6.0f; }

    // How a value text splits into a number and a smaller unit in a width: the font
    // height used and the horizontal scale; nothing when it is drawn whole.
    struct Split {
        juce::String number, unit;
        float height = 0.0f, scale = 1.0f;
    };
    std::optional<Split> splitOf(const juce::String& text, float width) const;

    bool centred = false;
    float size;
    float labelHeight = 12.0f;
    float valueHeight = 14.0f;
    bool splitUnit = false;
};

}  // namespace ui
