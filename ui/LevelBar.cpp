/*
 * Draws a parameter as a solid bar over a fainter full-width track, the bar being the track's
 * rectangle cut to the value's share of the width.
 */
#include "ui/LevelBar.h"

#include "ui/Theme.h"

#include <algorithm>

namespace ui {

juce::Rectangle<int> LevelBar::valueArea() const { return {}; }

bool LevelBar::horizontalDrag() const { return true; }

juce::Rectangle<float> LevelBar::trackArea() const {
    return {0.0f, (static_cast<float>(getHeight()) - 6.0f) / 2.0f, static_cast<float>(getWidth()), 6.0f};
}

juce::Rectangle<float> LevelBar::barArea() const {
    // A value of 30 out of 100 on a 200 px control gives 60 px; a maximum below 1 counts as 1,
    // which avoids dividing by zero.
    const float w = static_cast<float>(value()) * static_cast<float>(getWidth()) /
                    static_cast<float>(std::max(maxValue(), 1));
    return trackArea().withWidth(std::max(0.0f, w));
}

void LevelBar::paint(juce::Graphics& g) {
    const auto& p = theme::palette();
    g.setColour(p.ink.withAlpha(static_cast<juce::uint8>(hover ? 0x59 : 0x40)));
    g.fillRect(trackArea());
    g.setColour(p.ink);
    g.fillRect(barArea());
}

}  // namespace ui
