/*
 * Builds a processor and an editor for each test and gives short access to pages, parameters and
 * mouse gestures. A test writes a parameter or sends a gesture, calls tick() where the editor's
 * timer work is needed, and then reads the component or parameter. Gestures call the component's
 * mouse handlers directly, so no hit testing takes place and positions are local to the component
 * passed in.
 */
#pragma once
// An editor over a fresh processor for the page tests, with synthesised mouse input
// and menus recorded instead of shown.

#include "EditorTestSupport.h"
#include "plugin/HostValue.h"
#include "tests/support/HeadlessDesktop.h"
#include "tests/support/MessagePump.h"
#include "ui/ParamControl.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace tavo::test {

struct PageTest : FreshSettingsTest, RecordedDesktop {
    PageTest() {
        processor = std::make_unique<PluginProcessor>();
        editor = std::make_unique<PluginEditor>(*processor);
        editor->stopTimer();  // the tests tick it themselves
    }
    ~PageTest() override {
        // The editor was built on a reference to the processor, so it has to go first. The
        // messages are pumped between the two, while the processor still exists.
        release();
        editor.reset();
        pumpMessages(0);
        processor.reset();
    }

    PluginEditor::Content& content() { return editor->getContent(); }
    ui::KitPage& kitPage() { return *content().kitPage; }
    ui::ChannelPage& channelPage(int c) { return *content().channelPages[static_cast<size_t>(c)]; }
    void tick() { editor->timerCallback(); }

    juce::RangedAudioParameter* param(int channel, int index) { return editor->context.param(channel, index); }
    // The pointer from param() is dereferenced unchecked here and in setValue(), so channel and
    // index must name an existing parameter.
    int valueOf(int channel, int index) { return hostvalue::current(*param(channel, index)); }
    void setValue(int channel, int index, int v) { hostvalue::write(*param(channel, index), v); }

    static juce::MouseEvent event(juce::Component& c, juce::Point<float> pos, juce::ModifierKeys mods,
                                  juce::Point<float> down, int clicks = 1, bool dragged = false) {
        return mouseEvent(c, pos, mods, down, clicks, dragged);
    }
    static juce::ModifierKeys left() { return juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier); }
    static juce::ModifierKeys right() { return juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier); }

    static void click(juce::Component& c, juce::Point<float> pos, int clicks = 1) {
        c.mouseDown(event(c, pos, left(), pos, clicks));
        c.mouseUp(event(c, pos, left(), pos, clicks));
    }
    static void doubleClick(juce::Component& c, juce::Point<float> pos) {
        click(c, pos, 1);
        click(c, pos, 2);
        // The handlers run in the order down, up, down, up, double click. The second pair carries
        // click count 2, and the last event has no button held.
        c.mouseDoubleClick(event(c, pos, juce::ModifierKeys(), pos, 2));
    }
    static void rightClick(juce::Component& c, juce::Point<float> pos) {
        c.mouseDown(event(c, pos, right(), pos));
        c.mouseUp(event(c, pos, right(), pos));
    }
    // A vertical drag by dy pixels (negative: up) from the centre.
    static void drag(juce::Component& c, float dy) {
        const auto from = c.getLocalBounds().getCentre().toFloat();
        const auto to = from + juce::Point<float>(0.0f, dy);
        c.mouseDown(event(c, from, left(), from));
        // The press position stays at the centre in each event while the pointer moves in two
        // steps: with dy = -40 a handler sees an offset of -20, then -40.
        c.mouseDrag(event(c, from + juce::Point<float>(0.0f, dy / 2.0f), left(), from, 1, true));
        c.mouseDrag(event(c, to, left(), from, 1, true));
        c.mouseUp(event(c, to, left(), from, 1, true));
    }

    // Runs the action of the top-level item with this text.
    static bool choose(const juce::PopupMenu& menu, const juce::String& text) {
        // The iterator does not descend into submenus. An item with the right text but no action
        // is passed over, and false tells the test that nothing ran.
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            if (it.getItem().text == text && it.getItem().action) {
                it.getItem().action();
                return true;
            }
        return false;
    }

    std::unique_ptr<PluginProcessor> processor;
    std::unique_ptr<PluginEditor> editor;
};

}  // namespace tavo::test
