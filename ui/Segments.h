#pragma once

// A row of labelled segments, each selecting one value or a range of values of its
// parameter, in a 1 px frame. A click on a single-value segment sets its value; a
// click on a range segment opens the list of that segment's values. The selected
// segment is filled; a range segment then shows the current value's compact text.

#include "ui/ParamControl.h"

#include <vector>

namespace ui {

class Segments : public ParamControl {
public:
    struct Seg {
        juce::String label;
        int first = 0;
        int last = 0;
    };

    Segments(Context& ctx, int channel, int index, std::vector<Seg> segs);

    bool clicked(const juce::MouseEvent&) override;
    void fillList(juce::PopupMenu& menu) override;
    void paint(juce::Graphics&) override;

    // Stores the padding and recomputes every segment's width: the widest of its
    // label and (for a range segment) its values' compact texts, rounded up, plus
    // the padding.
    void setPadding(float padding);

    // The box of segment i, and the width of the whole frame.
    juce::Rectangle<float> segmentBox(size_t i) const;
    float frameWidth() const;

    float textHeight = 13.0f;
    std::vector<Seg> segs;
    std::vector<float> widths;
    float padding = 18.0f;
    int listSegment = -1;

private:
    // The compact text of a value, with the parameter's own text as the fallback.
    juce::String shortText(int v) const;
};

}  // namespace ui
