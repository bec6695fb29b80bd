#pragma once

// Drawing helpers shared by the small read-only graphs of a channel page (the tone
// and noise level views and the filter curve view): the frame with its title and
// label strip, the axis grid, the path of a level curve and the labelled mark on a
// curve, with the label placed where it does not cross the curve.
//
// Level curves: 400 values in dB, value j drawn at x = plot.x + (j + 0.5) x w / 400;
// levels on a 60 dB scale, 0 dB at the top edge and -60 dB (and anything not finite)
// at the bottom edge. Message thread only; the live palette is read on every call.

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

namespace ui {

struct PlotFrame {
    juce::Rectangle<float> plot;   // the curve area
    juce::Rectangle<float> strip;  // the axis label strip along the bottom
};

// A rule along the top of area, the title at the upper right, the bottom 15 pixels as
// the label strip and the plot from 22 pixels under the rule to 2 pixels above the strip.
PlotFrame drawFrame(juce::Graphics& g, juce::Rectangle<float> area, const juce::String& title);

// The frame's geometry without drawing.
PlotFrame frameOf(juce::Rectangle<float> area);

// A vertical grid line at fraction f of the plot width (rounded to a whole pixel,
// halves away from zero) in ink at alpha 0x24, labelled in the strip under it, the
// label kept inside the strip.
void drawTimeGridLine(juce::Graphics& g, const PlotFrame& frame, double fraction,
                      const juce::String& label);

// The x of curve value j and the y of a level v (dB) in a plot.
float curveX(const juce::Rectangle<float>& plot, int j);
float levelY(const juce::Rectangle<float>& plot, float v);

// The path of a curve: one point per value that is not NaN, ending one value after
// the last value above -60 dB (a curve with none is reduced to its first point). With
// fromLeftEdge the path starts with a flat line from the plot's left edge.
juce::Path levelPath(const juce::Rectangle<float>& plot, const std::vector<float>& curve,
                     bool fromLeftEdge);

// The y of a curve at pixel column px: the two nearest values that are not NaN,
// interpolated linearly; one of them alone when the other is missing; the bottom
// edge when there is none.
float curveYAt(const juce::Rectangle<float>& plot, const std::vector<float>& curve, float px);

// Where drawMark puts a label of width textWidth + 2 and height 14: the first of upper
// right, upper left, lower right and lower left of point (each moved inside the plot)
// whose columns the curve does not cross, else upper right.
juce::Rectangle<float> markLabelBox(const juce::Rectangle<float>& plot, juce::Point<float> point,
                                    float textWidth, const std::function<float(float)>& curveY);

// The font of a mark's label.
juce::Font markFont();

// A tick at point and its label in the box markLabelBox chooses, in ink at the given
// alpha (0..1).
void drawMark(juce::Graphics& g, const juce::Rectangle<float>& plot, juce::Point<float> point,
              const juce::String& text, std::function<float(float)> curveY, float alpha);

}  // namespace ui
