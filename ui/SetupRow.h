#pragma once

// One row of a channel's setup (MIDI note, velocity curve, chromatic mode, output and
// the like): the label at the left, the value's text at the right. The values are not
// host parameters: the row reads and stores them through the page's callbacks, so no
// edit gesture is involved.
//
// A vertical drag moves one step per 10 px (20 with Shift) once it has gone 3 px; the
// wheel moves one step per event; a single click opens the list of values 420 ms later
// (flat up to 24 values, else sub-menus of 12); a double click or Command-click stores
// the default; a popup click opens a menu with the reset and the page's extras.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ui {

class SetupRow : public juce::Component, public juce::TooltipClient {
public:
    SetupRow(juce::String label, juce::String tooltip, std::function<int()> get, std::function<void(int)> set,
             std::function<juce::String(int)> text, int minValue, int maxValue, int defaultValue);

    // Repaints when the value or its text changed.
    void refresh();
    // The description, ": " and the text of the current value.
    juce::String getTooltip() override;

    // The value list as it opens after a click.
    juce::PopupMenu makeList();
    // The popup-click menu: the description as header, the reset, the page's extras.
    juce::PopupMenu makeMenu();
    // v limited to minValue..maxValue (minValue wins when the two cross).
    int clamped(int v) const;
    // Stores a value (set, then refresh).
    void store(int v);

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint(juce::Graphics&) override;

    juce::String label;
    juce::String tooltip;
    std::function<int()> get;
    std::function<void(int)> set;
    std::function<juce::String(int)> text;
    std::function<void(juce::PopupMenu&)> menuExtras;
    int minValue;
    int maxValue;
    int defaultValue;
    int shownValue = -1;
    juce::String shownText;
    float dragStartY = 0.0f;
    int dragStartValue = 0;
    bool dragged = false;
    int clickSerial = 0;

private:
    // A button or key that keeps drags and clicks from acting.
    static bool held(const juce::ModifierKeys& mods);
    void openList();

    JUCE_DECLARE_NON_COPYABLE(SetupRow)
};

}  // namespace ui
