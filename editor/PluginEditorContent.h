#pragma once

// The editor's design space: a fixed 1440 x 900 component that the editor scales as a
// whole, holding the status strip, the header, the kit page, six channel pages, the
// kit and sound browser and the link to the maker's web site. layout() alone decides
// their bounds and which of them shows, from the page number and the browser state.
//
// Layouts (x, y, width, height in design pixels):
//   strip   0, 0, 1440, 44 on every page
//   header  0, 44, 1440, 92 on the kit page; 0, 44, 1440, 76 on a channel page
//   page    kit page 0, 152, 1440, 748; channel page 0, 138, 1440, 762
//   browser in the page's place while open (the page is hidden)
//   link    1292, 869, 120, 17, always in front
//
// Tavo Vivor Single holds no kit page and one channel page (channel 1), shown
// whenever the browser is closed; its browser stays on the sounds.
//
// Message thread only.

#include "editor/Browser.h"
#include "editor/Header.h"
#include "editor/ChannelPage.h"
#include "editor/KitPage.h"
#include "editor/LinkText.h"
#include "editor/PluginEditor.h"
#include "editor/StatusStrip.h"

#include <memory>
#include <vector>

class PluginEditor::Content : public juce::Component {
public:
    // The browser takes over the host callbacks the editor made for it.
    Content(ui::Context& context, ui::Actions& actions, ui::Browser::Host&& browserHost);
    ~Content() override;

    // Positions and shows the children for a page (0 kit, 1..6 channel pages) and the
    // browser state, then repaints the header and the strip.
    void layout(int page);

    void paint(juce::Graphics& g) override;

    // Children in z-order, back to front (the editor's tooltip window goes on top).
    ui::StatusStrip statusStrip;
    ui::Header header;
    std::unique_ptr<ui::KitPage> kitPage;                        // page 0
    std::vector<std::unique_ptr<ui::ChannelPage>> channelPages;  // pages 1..6, channel 0..5
    ui::Browser browser;                                         // the kit and sound browser
    bool browserOpen = false;
    ui::LinkText link;                                           // the maker's web site
};
