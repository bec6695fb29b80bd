#pragma once
// Headless stand-ins for the desktop, shared by the interface suites: popup menus
// recorded instead of shown, a clipboard that is a string of the test, and mouse
// events as JUCE delivers them.

#include "ui/ParamControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>
#include <vector>

namespace tavo::test {

// A menu the code under test asked to show, with the component it was shown at and
// the callback that takes its result.
struct ShownMenu {
    juce::PopupMenu menu;
    juce::Component* target = nullptr;
    std::function<void(int)> done;
};

// Installs the desktop hooks for its life (or until release): every menu shown lands
// in menus, and copying and pasting go through clipboard.
struct RecordedDesktop {
    RecordedDesktop() {
        auto& hooks = ui::desktopHooks();
        hooks.showMenu = [this](juce::PopupMenu& menu, juce::Component* target, std::function<void(int)> done) {
            menus.push_back({menu, target, std::move(done)});
        };
        hooks.copyText = [this](const juce::String& text) { clipboard = text; };
        hooks.clipboardText = [this] { return clipboard; };
    }
    ~RecordedDesktop() { release(); }
    RecordedDesktop(const RecordedDesktop&) = delete;
    RecordedDesktop& operator=(const RecordedDesktop&) = delete;

    // Removes the hooks and drops the recorded menus (a fixture calls it before it
    // tears down what the menus' actions point at).
    void release() {
        ui::desktopHooks() = {};
        menus.clear();
    }

    std::vector<ShownMenu> menus;
    juce::String clipboard;
};

// A mouse event at pos in c's coordinates, with the press at down.
inline juce::MouseEvent mouseEvent(juce::Component& c, juce::Point<float> pos, juce::ModifierKeys mods,
                                   juce::Point<float> down, int clicks = 1, bool dragged = false) {
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), pos, mods,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                            juce::MouseInputSource::defaultTiltY, &c, &c, now, down, now, clicks, dragged);
}

}  // namespace tavo::test
