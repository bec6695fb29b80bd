/*
 * Draws a word or phrase in capitals and runs an action when it is clicked. Drawing and clicking
 * both ask isActive() afresh, while `shown` only remembers what refresh() last saw, so a changed
 * predicate appears on screen once refresh() or another repaint comes.
 */
#include "ui/ActionText.h"

#include <algorithm>
#include <cmath>

namespace ui {

ActionText::ActionText(juce::String textToShow, std::function<void()> actionToRun)
    : text(std::move(textToShow)), action(std::move(actionToRun)) {
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

int ActionText::preferredWidth() const {
    return static_cast<int>(std::ceil(ui::label(fontSize, semibold, 0.045f).getStringWidthFloat(text.toUpperCase()))) + 2;
}

bool ActionText::isActive() const { return enabled ? enabled() : true; }

void ActionText::refresh() {
    if (isActive() == shown) return;
    // The two states differ here, so flipping stores the new one.
    shown = !shown;
    repaint();
}

void ActionText::mouseEnter(const juce::MouseEvent&) { repaint(); }

void ActionText::mouseExit(const juce::MouseEvent&) { repaint(); }

void ActionText::mouseUp(const juce::MouseEvent& e) {
    if (e.mods.isPopupMenu())
        return;
    const auto pos = e.position;
    // JUCE sends the release to the component that was pressed, even when the pointer has left it,
    // so letting go outside cancels the click.
    if (pos.x < 0.0f || pos.y < 0.0f || pos.x >= static_cast<float>(getWidth()) ||
        pos.y >= static_cast<float>(getHeight()))
        return;
    if (e.mouseWasDraggedSinceMouseDown() || !isActive())
        return;
    if (action)
        action();
}

void ActionText::paint(juce::Graphics& g) {
    const auto& p = theme::palette();
    const bool active = isActive();
    auto c = isMouseOver(false) && active ? p.ink : p.*colour;
    if (!active)
        c = c.withAlpha(static_cast<juce::uint8>(std::min(255, juce::roundToInt(c.getAlpha() * 0.45f))));
    g.setColour(c);
    drawText(g, text.toUpperCase(), getLocalBounds().toFloat(), ui::label(fontSize, semibold, 0.045f),
             justification);
}

}  // namespace ui
