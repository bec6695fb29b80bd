#pragma once

// The small state tags that pages put next to controls (the words of
// ui::Context::tag, such as "MUTED" or "SOLO").

#include "ui/Theme.h"

namespace ui {

// Filled: the area in the palette's fill colour and the text in textColour. Not
// filled: a 1 px outline and the text, both in inkDim (outline is accepted and not
// used). The text is centred, in label(11.5, semibold, 0.08).
void drawTag(juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, juce::Colour textColour,
             bool filled, juce::Colour Palette::*fill, juce::Colour Palette::*outline);

}  // namespace ui
