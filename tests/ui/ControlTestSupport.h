#pragma once
// A processor without an editor, its parameter view and synthesised mouse events for
// the interaction tests of the controls. Menus are answered by the test (they are
// recorded instead of shown) and the clipboard is a string of the fixture.

#include "plugin/HostValue.h"
#include "plugin/PluginProcessor.h"
#include "tests/support/HeadlessDesktop.h"
#include "tests/support/MessagePump.h"
#include "ui/Context.h"
#include "ui/ParamControl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace tavo::test {

// Counts the gestures the host hears of, and the value notifications in between.
struct GestureLog : juce::AudioProcessorParameter::Listener {
    void parameterValueChanged(int, float) override { ++changes; }
    void parameterGestureChanged(int, bool starting) override { starting ? ++begins : ++ends; }
    int begins = 0, ends = 0, changes = 0;
};

struct ControlTest : ::testing::Test, RecordedDesktop {
    ControlTest() {
        folder.createDirectory();
        setenv("HOME", folder.getFullPathName().toRawUTF8(), 1);
        setenv("TAVO_VIVOR_TEST_DATA_DIR", folder.getFullPathName().toRawUTF8(), 1);
        processor = std::make_unique<PluginProcessor>();
        context = std::make_unique<ui::Context>(processor.get(), nullptr);
    }
    ~ControlTest() override {
        release();
        pumpMessages(0);
        context.reset();
        processor.reset();
        folder.deleteRecursively();
    }

    juce::RangedAudioParameter* param(int channel, int index) { return context->param(channel, index); }
    int valueOf(int channel, int index) { return hostvalue::current(*param(channel, index)); }
    void setValue(int channel, int index, int v) { hostvalue::write(*param(channel, index), v); }

    // A mouse event at pos (with the press at down), as JUCE would deliver it.
    static juce::MouseEvent event(juce::Component& c, juce::Point<float> pos, juce::ModifierKeys mods,
                                  juce::Point<float> down, int clicks = 1, bool dragged = false) {
        return mouseEvent(c, pos, mods, down, clicks, dragged);
    }
    static juce::ModifierKeys left(int extra = 0) {
        return juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | extra);
    }

    // A press and release at pos without moving.
    static void click(juce::Component& c, juce::Point<float> pos, int extra = 0, int clicks = 1) {
        c.mouseDown(event(c, pos, left(extra), pos, clicks));
        c.mouseUp(event(c, pos, left(extra), pos, clicks));  // JUCE reports the released button
    }
    // A double click as JUCE delivers it: two presses and releases, then the double click.
    static void doubleClick(juce::Component& c, juce::Point<float> pos) {
        click(c, pos, 0, 1);
        click(c, pos, 0, 2);
        c.mouseDoubleClick(event(c, pos, juce::ModifierKeys(), pos, 2));
    }
    static void rightClick(juce::Component& c, juce::Point<float> pos) {
        const juce::ModifierKeys right(juce::ModifierKeys::rightButtonModifier);
        c.mouseDown(event(c, pos, right, pos));
        c.mouseUp(event(c, pos, right, pos));
    }
    // A drag from `from` through each offset of `steps` (relative to from), released at
    // the last one; mods[0] are the extra modifiers of the press, mods[i + 1] those of
    // step i (none where the list ends).
    static void drag(juce::Component& c, juce::Point<float> from, std::vector<juce::Point<float>> steps,
                     std::vector<int> mods = {}) {
        c.mouseDown(event(c, from, left(mods.empty() ? 0 : mods.front()), from));
        juce::Point<float> at = from;
        for (size_t i = 0; i < steps.size(); ++i) {
            at = from + steps[i];
            c.mouseDrag(event(c, at, left(i + 1 < mods.size() ? mods[i + 1] : 0), from, 1, true));
        }
        c.mouseUp(event(c, at, left(mods.empty() ? 0 : mods.back()), from, 1, true));
    }
    static void wheel(juce::Component& c, float dy, bool smooth = false, float dx = 0.0f, int mods = 0) {
        juce::MouseWheelDetails w{};
        w.deltaX = dx;
        w.deltaY = dy;
        w.isReversed = false;
        w.isSmooth = smooth;
        w.isInertial = false;
        const juce::Point<float> pos(5.0f, 5.0f);
        c.mouseWheelMove(event(c, pos, juce::ModifierKeys(mods), pos), w);
    }

    // The texts of a menu's top-level items ("---" for a separator, "# " before a header).
    static std::vector<juce::String> itemTexts(const juce::PopupMenu& menu) {
        std::vector<juce::String> texts;
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
            const auto& item = it.getItem();
            texts.push_back(item.isSeparator ? juce::String("---")
                                             : (item.isSectionHeader ? "# " + item.text : item.text));
        }
        return texts;
    }
    // Runs the action of the top-level item with this text.
    static bool choose(const juce::PopupMenu& menu, const juce::String& text) {
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            if (it.getItem().text == text && it.getItem().action) {
                it.getItem().action();
                return true;
            }
        return false;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    juce::File folder = juce::File::createTempFile("tavo-controls");
    std::unique_ptr<PluginProcessor> processor;
    std::unique_ptr<ui::Context> context;
};

}  // namespace tavo::test
