#pragma once

// A clickable word or phrase that runs an action (browse, copy, paste, random and the
// like), drawn in capitals; greyed out to 0.45 of its colour's alpha while its
// `enabled` predicate answers false, and then it ignores clicks.

#include "ui/Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ui {

class ActionText : public juce::Component, public juce::SettableTooltipClient {
public:
    ActionText(juce::String text, std::function<void()> action);

    // The width the text needs: its capitals in the font, rounded up, plus 2.
    int preferredWidth() const;
    // Whether it acts now: enabled() when set, else true.
    bool isActive() const;
    // For a refresh tick: repaints when isActive() differs from what the last call
    // found (it starts from not active), so a greyed text lights up and back.
    void refresh();
    // What the last refresh found.
    bool shownActive() const { return shown; }

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

    juce::String text;
    std::function<void()> action;
    std::function<bool()> enabled;
    float fontSize = 14.0f;
    bool semibold = false;
    juce::Colour Palette::*colour = &Palette::inkDim;
    juce::Justification justification = juce::Justification::centredLeft;

private:
    bool shown = false;
};

}  // namespace ui
