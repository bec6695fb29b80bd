/*
 * Shows the site's address as text and opens it on a click, with both the text and the target
 * taken from address().
 */
#include "editor/LinkText.h"

#include "ui/Theme.h"

// The maker's site is a setting of the build.
#ifndef TAVO_MAKER_SITE
#define TAVO_MAKER_SITE "https://www.marvikostrel.com/"
#endif

namespace ui {

LinkText::LinkText() { setMouseCursor(juce::MouseCursor::PointingHandCursor); }

juce::String LinkText::address() { return TAVO_MAKER_SITE; }

juce::String LinkText::shownText() {
    // An address without "://" would give an empty text, so the setting needs its scheme.
    return address().fromFirstOccurrenceOf("://", false, false).trimCharactersAtEnd("/");
}

// paint() picks the colour from isMouseOver(), so entering and leaving must each trigger a
// repaint.
void LinkText::mouseEnter(const juce::MouseEvent&) { repaint(); }
void LinkText::mouseExit(const juce::MouseEvent&) { repaint(); }

void LinkText::mouseUp(const juce::MouseEvent& e) {
    if (e.mods.isPopupMenu()) return;
    const auto p = e.getPosition();
    // The release is delivered here even after the mouse has left, so the position decides whether
    // it counts.
    if (p.x >= 0 && p.y >= 0 && p.x < getWidth() && p.y < getHeight())
        juce::URL(address()).launchInDefaultBrowser();
}

void LinkText::paint(juce::Graphics& g) {
    const auto& pal = ui::theme::palette();
    g.setColour(isMouseOver() ? pal.ink : pal.inkDim);
    ui::drawText(g, shownText(), getLocalBounds().toFloat(), ui::label(14.0f, false, 0.08f),
                 juce::Justification::centredRight);
}

}  // namespace ui
