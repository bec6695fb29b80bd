/*
 * Paints a parameter's value as one line of text, with caption and value measured together so that
 * the justification places them as a unit.
 */
#include "ui/ValueText.h"

#include <algorithm>

namespace ui {

juce::String ValueText::valueText() const {
    return formatter ? formatter(value()) : ParamControl::valueText();
}

void ValueText::paint(juce::Graphics& g) {
    const auto& p = theme::palette();
    const bool dark = dim();
    const float W = static_cast<float>(getWidth());
    const float H = static_cast<float>(getHeight());
    const auto font = ui::label(textHeight, semibold, 0.045f);
    const auto text = valueText();
    if (caption.isEmpty()) {
        g.setColour(dimmed(hover ? p.*hoverColour : p.*colour, dark));
        drawText(g, text, {0.0f, 0.0f, W, H}, font, justification);
        return;
    }
    // The trailing space is measured but not drawn, which makes the gap before the value.
    const float captionWidth = font.getStringWidthFloat(caption + " ");
    const float valueWidth = font.getStringWidthFloat(text);
    float x0 = 0.0f;
    if (justification.testFlags(juce::Justification::right))
        x0 = W - captionWidth - valueWidth;
    else if (justification.testFlags(juce::Justification::horizontallyCentred))
        x0 = W / 2.0f - (captionWidth + valueWidth) / 2.0f;
    g.setColour(dimmed(hover ? p.*hoverColour : p.*captionColour, dark));
    drawText(g, caption, {x0, 0.0f, captionWidth, H}, font, juce::Justification::centredLeft);
    g.setColour(dimmed(p.*colour, dark));
    // The box is never narrower than the value, so a tight component does not squeeze it: with 20
    // px left and a 30 px text, the box stays 30 px and runs over the right edge.
    drawText(g, text, {x0 + captionWidth, 0.0f, std::max(W - x0 - captionWidth, valueWidth), H}, font,
             juce::Justification::centredLeft);
}

}  // namespace ui
