#pragma once

// The link to the maker's web site at the bottom right of the editor: the address
// without its scheme, brighter while the mouse is over it; a click released inside it
// opens the site in the default browser.

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui {

class LinkText : public juce::Component {
public:
    LinkText();

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics& g) override;

    // The site's address, and the text shown (the address without scheme or
    // trailing slash).
    static juce::String address();
    static juce::String shownText();
};

}  // namespace ui
