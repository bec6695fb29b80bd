#pragma once

// The dark bar across the top of the editor (1440 x 44 design pixels at the content's
// origin, on every page). Left to right: the MENU button, the update notice (only while
// a newer version is known), six channel blocks of 160 pixels from x 260 (play button,
// channel number, state tag, level meter; a click elsewhere in a block shows the
// channel's page), the master level, the clip light and the main output meter.
// Tavo Vivor Single shows one block instead of six: the play button and a meter,
// without a number or a state, and a click beside the button does nothing.
//
// The strip runs no timer: the editor timer writes the meter positions and the clip
// time into it, compares its snapshot `shown` and repaints the strip when that
// changes. The only write that crosses to the audio thread is a play request, an
// atomic increment. Message thread only.

#include "editor/Actions.h"
#include "ui/Context.h"
#include "ui/ValueText.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace ui {

class StatusStrip : public juce::Component, public juce::TooltipClient {
public:
    // What the strip showed when last repainted by the editor timer.
    struct Shown {
        std::array<bool, 6> flash{};
        std::array<bool, 6> muted{};
        std::array<juce::String, 6> tags;
        std::array<float, 6> meters{};
        float master = 0.0f;
        bool clip = false;
        int page = -1;

        bool operator==(const Shown&) const = default;
    };

    // Fixed areas, [x0, x1) x [y0, y1).
    static juce::Rectangle<float> menuArea() { return {20.0f, 8.0f, 70.0f, 28.0f}; }
    static juce::Rectangle<float> updateArea() { return {104.0f, 12.0f, 130.0f, 20.0f}; }
    static juce::Rectangle<float> blockArea(int i) { return {260.0f + 160.0f * static_cast<float>(i), 0.0f, 160.0f, 44.0f}; }
    static juce::Rectangle<float> playArea(int i) { return {266.0f + 160.0f * static_cast<float>(i), 5.0f, 26.0f, 34.0f}; }
    static juce::Rectangle<float> playHoverArea(int i) { return {268.0f + 160.0f * static_cast<float>(i), 11.0f, 22.0f, 22.0f}; }
    static juce::Rectangle<float> clipArea() { return {1328.0f, 12.0f, 40.0f, 20.0f}; }
    static juce::Rectangle<int> masterBounds() { return {1240, 10, 86, 24}; }

    // The master level's text: "OFF" for 0 and below, else 40 log10(v / 127) dB with
    // one decimal ("0.0 dB" for 127, "-11.9 dB" for 64).
    static juce::String masterText(int value);

    StatusStrip(Context& context, Actions& actions);
    ~StatusStrip() override;

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    juce::String getTooltip() override;

    Context& context;
    Actions& actions;
    ValueText master;          // the master level, caption "MASTER"
    int lastHits[6] = {};      // hit counts as the editor timer last saw them
    float meters[6] = {};      // meter positions 0..1, written by the editor timer
    float masterMeter = 0.0f;  // the main output's meter position
    double clipUntil = 0.0;    // high-resolution milliseconds until which the clip light is lit
    juce::Point<float> mousePos;
    Shown shown;

private:
    bool hovering(juce::Rectangle<float> area) const;
    // The play button of block i: lit while the channel's hit shows, else a ring.
    void paintPlayButton(juce::Graphics& g, int i, double now) const;
    // The six channel blocks; Tavo Vivor Single's one block.
    void paintBlocks(juce::Graphics& g, double now) const;
    void paintSingleBlock(juce::Graphics& g, double now) const;
};

}  // namespace ui
