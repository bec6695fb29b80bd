#pragma once

// A segment switch with a caption, above it (left-aligned, the switch below) or below
// it (the switch centred in the cell, the caption centred under it). The caption
// itself takes no clicks; the switch does.

#include "ui/Segments.h"

namespace ui {

class LabelledSegments : public juce::Component {
public:
    LabelledSegments(Context& context, int channel, int index, std::vector<Segments::Seg> segs, juce::String caption,
                     bool captionAbove);

    void paint(juce::Graphics& g) override;
    void resized() override;

    Segments segments;
    juce::String caption;
    bool captionAbove;
    float captionHeight = 12.0f;
};

}  // namespace ui
