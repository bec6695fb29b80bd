#pragma once
// Helpers for driving the editor headless: synthesised mouse events, a counter of the
// repaints a component asks for, and a processor whose wrapper type can be chosen.

#include "editor/PluginEditor.h"
#include "editor/PluginEditorContent.h"
#include "editor/EditorSettings.h"
#include "plugin/PluginProcessor.h"
#include "tests/support/HeadlessDesktop.h"
#include "ui/Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tavo::test {

// A mouse event at a position in c's coordinates.
inline juce::MouseEvent mouseAt(juce::Component& c, juce::Point<float> pos,
                                juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                                bool dragged = false, juce::Point<float> downPos = {}) {
    return mouseEvent(c, pos, mods, dragged ? downPos : pos, 1, dragged);
}

inline juce::ModifierKeys rightButton() { return juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier); }

// Records every repaint a component asks for: JUCE hands each repaint of a component
// that has a cached image to that image first, with the area (in the component's
// coordinates); a child's repaint reaches its parent's image the same way. The
// component owns the counter (countRepaints attaches one and returns it) and is still
// painted normally when asked.
class RepaintCounter : public juce::CachedComponentImage {
public:
    explicit RepaintCounter(juce::Component& c) : component(c) {}

    void paint(juce::Graphics& g) override { component.paintEntireComponent(g, true); }
    bool invalidateAll() override {
        areas.push_back(component.getLocalBounds());
        return true;
    }
    bool invalidate(const juce::Rectangle<int>& area) override {
        areas.push_back(area);
        return true;
    }
    void releaseResources() override {}

    size_t count() const { return areas.size(); }
    void clear() { areas.clear(); }

    juce::Component& component;
    std::vector<juce::Rectangle<int>> areas;
};

inline RepaintCounter& countRepaints(juce::Component& c) {
    auto* counter = new RepaintCounter(c);
    c.setCachedComponentImage(counter);  // the component owns it from here
    counter->clear();                    // attaching asks for a repaint itself
    return *counter;
}

// Sets the wrapper type the processors made on this thread get, until it goes.
class ScopedWrapperType {
public:
    explicit ScopedWrapperType(juce::AudioProcessor::WrapperType type) {
        juce::AudioProcessor::setTypeOfNextNewPlugin(type);
    }
    ~ScopedWrapperType() { juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined); }
};

// A test that starts and ends with no "Interface.settings" and the red theme, so
// that what one test stores reaches no other.
struct FreshSettingsTest : ::testing::Test {
    FreshSettingsTest() { reset(); }
    ~FreshSettingsTest() override { reset(); }

private:
    static void reset() {
        editorsettings::file().deleteFile();
        ui::theme::set(ui::theme::red);
    }
};

// Writes "Interface.settings" as the other program would.
inline void writeSettings(const juce::String& key, const juce::var& value) {
    auto settings = editorsettings::open();
    editorsettings::write(*settings, key, value);
}

inline juce::String readSetting(const juce::String& key) {
    auto settings = editorsettings::open();
    return settings->getValue(key);
}

}  // namespace tavo::test
