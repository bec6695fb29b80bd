#pragma once

// A plain stand-in for a page that is built elsewhere (the kit page, the channel
// pages, the browser, the web link): an empty component that shows its name faintly,
// so the editor's layout can be seen and tested before the real page exists.

#include "ui/Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui {

class PlaceholderPage : public juce::Component {
public:
    explicit PlaceholderPage(juce::String caption) : text(std::move(caption)) {
        setInterceptsMouseClicks(false, false);
    }

    void paint(juce::Graphics& g) override {
        if (text.isEmpty()) return;
        g.setColour(ui::theme::palette().inkDim.withMultipliedAlpha(0.5f));
        ui::drawText(g, text, getLocalBounds().toFloat(), ui::label(18.0f, true, 0.08f),
                     juce::Justification::centred);
    }

    const juce::String text;
};

}  // namespace ui
