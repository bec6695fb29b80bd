/*
 * Draws one small tag; the fill comes as a pointer to a Palette member, so its colour is looked up
 * in the live palette at each call.
 */
#include "ui/Tag.h"

namespace ui {

void drawTag(juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, juce::Colour textColour,
             bool filled, juce::Colour Palette::*fill, juce::Colour Palette::*) {
    const auto& p = theme::palette();
    if (filled) {
        g.setColour(p.*fill);
        g.fillRect(area);
        g.setColour(textColour);
    } else {
        g.setColour(p.inkDim);
        g.drawRect(area, 1.0f);
    }
    drawText(g, text, area, ui::label(11.5f, true, 0.08f), juce::Justification::centred);
}

}  // namespace ui
