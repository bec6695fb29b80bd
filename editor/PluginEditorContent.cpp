#include "editor/PluginEditorContent.h"

#include "ui/LookAndFeel.h"

PluginEditor::Content::Content(ui::Context& context, ui::Actions& actions, ui::Browser::Host&& browserHost)
    : statusStrip(context, actions), header(context, actions), browser(context, std::move(browserHost)) {
    addAndMakeVisible(statusStrip);
    addAndMakeVisible(header);
    // Tavo Vivor Single has no kit page and one channel page, for channel 1, and
    // its browser shows only the sounds.
    if (!tavo::kSingleEdition) {
        kitPage = std::make_unique<ui::KitPage>(context, actions);
        addChildComponent(*kitPage);
    }
    for (int c = 0; c < PluginProcessor::kExposedChannels; ++c) {
        channelPages.push_back(std::make_unique<ui::ChannelPage>(context, actions, c));
        addChildComponent(*channelPages.back());
    }
    if (tavo::kSingleEdition) browser.tab = ui::Browser::Tab::sounds;
    addChildComponent(browser);
    addAndMakeVisible(link);
    setComponentID(ui::LookAndFeel::contentId);
    setSize(kDesignWidth, kDesignHeight);
}

PluginEditor::Content::~Content() {
    // The pages go from channel page 6 down to the kit page; the members follow.
    while (!channelPages.empty()) channelPages.pop_back();
    kitPage.reset();
}

void PluginEditor::Content::layout(int page) {
    const bool kitShown = page == 0 && kitPage != nullptr;
    header.large = kitShown;
    statusStrip.setBounds(0, 0, kDesignWidth, 44);
    header.setBounds(0, 44, kDesignWidth, kitShown ? 92 : 76);
    if (kitPage != nullptr) {
        kitPage->setBounds(0, 152, kDesignWidth, 748);
        kitPage->setVisible(kitShown && !browserOpen);
    }
    for (size_t i = 0; i < channelPages.size(); ++i) {
        channelPages[i]->setBounds(0, 138, kDesignWidth, 762);
        // The single edition's one page shows whatever the page number says.
        const bool itsPage = tavo::kSingleEdition || page == static_cast<int>(i) + 1;
        channelPages[i]->setVisible(!kitShown && itsPage && !browserOpen);
    }
    const int top = kitShown ? 152 : 138;
    browser.setBounds(0, top, kDesignWidth, kDesignHeight - top);
    browser.setVisible(browserOpen);
    link.setBounds(1292, 869, 120, 17);
    link.toFront(false);
    header.repaint();
    statusStrip.repaint();
}

void PluginEditor::Content::paint(juce::Graphics& g) { g.fillAll(ui::theme::palette().bg); }
