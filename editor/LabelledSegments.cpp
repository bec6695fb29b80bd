/*
 * Places a segment switch and paints its caption in one of two fixed arrangements chosen by
 * captionAbove.
 */
#include "editor/LabelledSegments.h"

#include "ui/Theme.h"

#include <cmath>

namespace ui {

LabelledSegments::LabelledSegments(Context& context, int channel, int index, std::vector<Segments::Seg> segs,
                                   juce::String text, bool above)
    : segments(context, channel, index, std::move(segs)), caption(std::move(text)), captionAbove(above) {
    setInterceptsMouseClicks(false, true);
    addAndMakeVisible(segments);
}

// captionHeight affects only a caption above the switch; the one below has a fixed size of 12.
void LabelledSegments::paint(juce::Graphics& g) {
    g.setColour(ui::theme::palette().inkDim);
    const float w = static_cast<float>(getWidth());
    if (captionAbove)
        ui::drawText(g, caption, {0.0f, 0.0f, w, captionHeight + 3.0f}, ui::label(captionHeight, false, 0.045f),
                     juce::Justification::centredLeft);
    else
        ui::drawText(g, caption, {0.0f, 58.0f, w, 15.0f}, ui::label(12.0f, false, 0.045f),
                     juce::Justification::centred);
}

void LabelledSegments::resized() {
    // The width is rounded up so the frame fits, but never exceeds the cell. A frame of 80.4 in a
    // cell of 100 becomes 81 and, when centred, starts at x = 9.
    const int c = std::min(static_cast<int>(std::ceil(segments.frameWidth())), getWidth());
    if (captionAbove)
        segments.setBounds(0, 18, c, 24);
    else
        segments.setBounds((getWidth() - c) / 2, 15, c, 24);
}

}  // namespace ui
