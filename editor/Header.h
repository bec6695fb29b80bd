#pragma once

// The band under the status strip: the logo, the label of the kit's source, the kit
// name between previous and next arrows (a click opens the browser; a drag of 18
// pixels or a wheel notch steps through the presets), a dot while the kit differs from
// what was loaded, two buttons for the other themes and the page tabs KIT, 1 to 6
// (Tavo Vivor Single has one page and shows no tabs).
//
// The editor content places it at (0, 44, 1440, h): h = 92 on the kit page ("large",
// a 30-pixel name), 76 on a channel page (26 pixels). Positions below are measured
// from the bottom edge h. The header reaches the editor only through ui::Actions and
// paints from the callbacks afresh; the editor timer compares the shown* members and
// repaints it when one changes. It fills no background of its own. Message thread only.

#include "editor/Actions.h"
#include "ui/Context.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui {

class Header : public juce::Component, public juce::TooltipClient {
public:
    static constexpr float kDragStep = 18.0f;  // pixels of drag per preset step

    Header(Context& context, Actions& actions);
    ~Header() override;

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint(juce::Graphics& g) override;
    juce::String getTooltip() override;
    // The tooltip for a point of the header.
    juce::String tooltipAt(juce::Point<float> pos) const;

    // Hit areas (x0 <= x < x1, y0 <= y < y1), in header coordinates.
    juce::Rectangle<float> prevArea() const;
    juce::Rectangle<float> nameArea() const;
    juce::Rectangle<float> nextArea() const;
    juce::Rectangle<float> navTab(int n) const;        // 0 = KIT, 1..6 the channels
    juce::Rectangle<float> themeButton(int i) const;   // 0, 1

    // The two themes other than the current one, in the order red, black, white.
    static theme::Id offeredTheme(int button);

    bool large = true;
    Context* context;
    Actions* actions;
    juce::String shownName, shownTitle;  // as last repainted by the editor timer
    bool shownChanged = false;
    int shownPage = -1;
    float dragAnchorY = 0.0f;      // y of the last step while dragging on the name
    bool stepping = false;         // a drag on the name has stepped and holds an edit open
    bool namePressed = false;      // the mouse went down on the name
    float wheelAccumulator = 0.0f; // wheel steps not yet applied

private:
    juce::String name() const;
    juce::String title() const;
    float nameFontSize() const { return large ? 30.0f : 26.0f; }
    float nameWidth() const;
    bool hovered(juce::Rectangle<float> area) const;
};

}  // namespace ui
