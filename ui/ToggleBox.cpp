/*
 * Writes clicks straight into the parameter and paints from its value, so the box keeps no on/off
 * state of its own.
 */
#include "ui/ToggleBox.h"

#include "ui/Context.h"
#include "ui/Theme.h"

namespace ui {

bool ToggleBox::clicked(const juce::MouseEvent&) {
    // Any nonzero value counts as on and goes to 0, so 0 and 1 are the only results.
    editOnce(value() == 0 ? 1 : 0);
    return true;
}

bool ToggleBox::resetsOnDoubleClick() const { return false; }

void ToggleBox::paint(juce::Graphics& g) {
    const auto& p = theme::palette();
    const auto bounds = getLocalBounds().toFloat();
    if (value() != 0) {
        g.setColour(p.ink);
        g.fillRect(bounds);
        g.setColour(silenced(ctx, channel) ? p.bgMuted : p.bg);
    } else {
        g.setColour(hover ? p.ink : p.inkDim);
        g.drawRect(bounds, 1.0f);
        g.setColour(p.ink);
    }
    drawText(g, text, bounds, ui::label(textHeight, true, 0.045f), juce::Justification::centred);
}

}  // namespace ui
