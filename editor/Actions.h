#pragma once

// The table of callbacks through which pages, the header, the status strip and the
// controls ask the editor to act. No component holds a pointer to the editor: they hold
// a reference to this table, which the editor fills once in its constructor with
// callbacks that capture only the editor, and destroys after every component that uses
// it. Channels are 0..5; pages are 0 (kit page) and 1..6 (channel pages of channels
// 0..5). Message thread only.

#include "ui/Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ui {

struct Actions {
    std::function<int()> page;                                    // the page shown
    std::function<void(int page)> showPage;                       // shows a page, closes the browser
    std::function<void(juce::Component* target)> mainMenu;        // the main menu at target
    std::function<void(juce::Component*)> toggleBrowser;          // opens or closes the browser
    std::function<void(int delta)> stepPreset;                    // the next or previous kit of the source bank
    std::function<juce::String()> kitName;                        // the current kit name
    std::function<juce::String()> kitTitle;                       // the source label beside it
    std::function<bool()> kitChanged;                             // changed since it was loaded
    std::function<void()> saveKit;                                // stores the kit in the USER bank
    std::function<void()> randomKit;                              // draws a random kit (one undo step)
    std::function<void()> beginEdit;                              // opens an edit bracket
    std::function<void()> endEdit;                                // closes it
    std::function<void(int channel)> randomChannel;               // draws a random channel
    std::function<void(int channel)> copyChannel;                 // the channel to the clipboard
    std::function<void(int channel)> pasteChannel;                // the clipboard into the channel
    std::function<void(int channel, juce::Component*)> browseSounds;          // the sounds tab
    std::function<void(int channel, juce::Component* target)> channelMenu;    // the channel's menu
    std::function<juce::String()> newVersion;                     // a newer version, or empty
    std::function<void()> openDownloadPage;                       // the download page
    std::function<void(theme::Id)> setTheme;                      // makes a theme current and stores it
};

}  // namespace ui
