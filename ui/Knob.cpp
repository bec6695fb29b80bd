/*
 * Draws a ring knob and works out how its value text fits below the ring. paint() turns the value
 * into an angle on the track, strokes the arc, then places the caption and the value text.
 * splitOf() decides whether the value is drawn as a number with a smaller unit or as one centred
 * string, and paint() follows that choice. The vertical offsets in valueArea() and paint()
 * describe the same layout and have to change together.
 */
#include "ui/Knob.h"

#include "plugin/HostParams.h"
#include "ui/Context.h"
#include "ui/Theme.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Measured to either side of the top, so the track sweeps 270 degrees and leaves a 90 degree gap
// at the bottom.
constexpr float kTrackAngle = juce::MathConstants<float>::pi * 0.75f;  // 135 degrees

juce::Font valueFont(float height) { return ui::label(height, false, 0.045f); }

}  // namespace

Knob::Knob(Context& context, int channelToUse, int indexToUse, float sizeToUse)
    : ParamControl(context, channelToUse, indexToUse), size(sizeToUse) {
    bool global = false;
    if (const auto* def = findDef(indexToUse, global))
        label = juce::String(std::string(def->shortName));
}

// Starts 2 px above the text box in paint() and ends at the same bottom edge, size + labelHeight +
// valueHeight + 13.
juce::Rectangle<int> Knob::valueArea() const {
    return {0, static_cast<int>(size + 4.0f + labelHeight + 3.0f), getWidth(),
            static_cast<int>(valueHeight + 6.0f)};
}

bool Knob::clicked(const juce::MouseEvent&) { return false; }

std::optional<Knob::Split> Knob::splitOf(const juce::String& text, float width) const {
    // The last space separates the unit; no space (-1) or a leading one leaves no number, so the
    // text stays whole.
    const int space = text.lastIndexOfChar(' ');
    if (!splitUnit || space <= 0)
        return std::nullopt;
    Split split;
    split.number = text.substring(0, space);
    split.unit = text.substring(space + 1);
    if (split.unit.isEmpty() || !split.unit.containsOnly("kHzmsdB"))
        return std::nullopt;
    auto widthAt = [&](float h) {
        return valueFont(h).getStringWidthFloat(split.number) + 3.0f +
               valueFont(0.75f * h).getStringWidthFloat(split.unit);
    };
    // Tries the full height and up to three steps of half a pixel below it, 14, 13.5, 13 and 12.5
    // by default, and takes the first that fits.
    for (float h = valueHeight; h > valueHeight - 2.0f; h -= 0.5f) {
        const float w = widthAt(h);
        if (w <= width) {
            split.height = h;
            // Squeezes the text to leave 2 px free: a width of 50 and text of 49 give 48 / 49,
            // while text of 48 or less keeps scale 1.
            split.scale = std::clamp((width - 2.0f) / w, 0.75f, 1.0f);
            return split;
        }
    }
    return std::nullopt;
}

void Knob::paint(juce::Graphics& g) {
    const auto& p = theme::palette();
    const bool dark = dim();
    const float W = static_cast<float>(getWidth());
    const float stroke = strokeFor(size);
    const float cx = W / 2.0f;
    const float cy = size / 2.0f;
    const float r = size / 2.0f - stroke / 2.0f;
    const int max = maxValue();
    const float f = max > 0 ? static_cast<float>(value()) / static_cast<float>(max) : 0.0f;
    const juce::PathStrokeType strokeType(stroke, juce::PathStrokeType::curved, juce::PathStrokeType::butt);

    juce::Path track;
    track.addCentredArc(cx, cy, r, r, 0.0f, -kTrackAngle, kTrackAngle, true);
    g.setColour(dimmed(p.faint, dark));
    g.strokePath(track, strokeType);

    // A value of 75 out of 100 gives 0.75 x 270 - 135 = 67.5 degrees. A centred knob below its
    // middle has a below origin, hence the min and max for the arc's ends.
    const float a = f * 2.0f * kTrackAngle - kTrackAngle;
    const float origin = centred ? 0.0f : -kTrackAngle;
    g.setColour(dimmed(p.ink, dark));
    if (std::abs(a - origin) > 0.001f) {
        juce::Path arc;
        arc.addCentredArc(cx, cy, r, r, 0.0f, std::min(a, origin), std::max(a, origin), true);
        g.strokePath(arc, strokeType);
    } else if (centred) {
        g.fillRect(juce::Rectangle<float>(W / 2.0f - 1.0f, size / 2.0f - r - stroke / 2.0f, 2.0f, stroke));
    }

    g.setColour(dimmed(hover ? p.ink : p.inkDim, dark));
    drawText(g, caption(), {0.0f, size + 4.0f, W, labelHeight + 3.0f}, ui::label(labelHeight, false, 0.045f),
             juce::Justification::centred);

    g.setColour(dimmed(p.ink, dark));
    const auto text = valueText();
    const juce::Rectangle<float> box(0.0f, size + labelHeight + 9.0f, W, valueHeight + 4.0f);
    const auto split = splitOf(text, W);
    if (!split) {
        drawText(g, text, box, valueFont(valueHeight), juce::Justification::centred);
        return;
    }
    const float s = split->scale;
    const auto numberFont = valueFont(split->height).withHorizontalScale(s);
    const auto unitFont = valueFont(0.75f * split->height).withHorizontalScale(s);
    const float w = valueFont(split->height).getStringWidthFloat(split->number) + 3.0f +
                    valueFont(0.75f * split->height).getStringWidthFloat(split->unit);
    const float unitWidth = unitFont.getStringWidthFloat(split->unit);
    // The number gets what remains of the scaled total w x s, so number, gap and unit add up to
    // the width splitOf() measured.
    const float numberWidth = w * s - unitWidth - 3.0f * s;
    const float gap = 3.0f * s;
    const float x0 = std::max(0.0f, (W - numberWidth - gap - unitWidth) / 2.0f);
    // Number and unit share one baseline although their font heights differ.
    const int baseline = juce::roundToInt(box.getBottom() - 4.0f);
    g.setFont(numberFont);
    g.drawSingleLineText(split->number, juce::roundToInt(x0), baseline);
    g.setFont(unitFont);
    g.drawSingleLineText(split->unit, juce::roundToInt(x0 + numberWidth + gap), baseline);
}

}  // namespace ui
