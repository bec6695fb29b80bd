/*
 * Computes the geometry of a level plot and draws the parts around its curve: the top rule and
 * title, time grid lines with their labels, and marks with a text. frameOf splits an area into the
 * plot and the label strip below it, and the other functions work in those rectangles. curveX and
 * levelY map a value's index and level to a point, levelPath joins such points into a line, and
 * curveYAt reads the height of that line back at a given x. drawMark takes a function of that kind
 * to place its text clear of the curve. Nothing is kept between calls; colours come from the
 * current theme palette.
 */
#include "ui/PlotDrawing.h"

#include "ui/Theme.h"

#include <algorithm>
#include <cmath>

namespace ui {
namespace {

// The number of slots across the plot's width, whatever the size of the vector passed in: a curve
// of 200 values fills the left half.
constexpr int kCurveValues = 400;
constexpr juce::uint8 kGridAlpha = 0x24;

float textWidthOf(const juce::String& text, const juce::Font& font) {
    return fitText(text, 1.0e6f, font).textWidth;
}

}  // namespace

// An area 200 high at y 0 gives the rule 0 to 1, the plot 23 to 183 and the strip 185 to 200, with
// a 2 px gap between the last two. In a low area the plot's height stops at 0 rather than turning
// negative: at 30 high, 29 - 15 - 22 is already below 0.
PlotFrame frameOf(juce::Rectangle<float> area) {
    const float rule = std::min(area.getHeight(), 1.0f);
    const float y1 = area.getY() + rule;
    const float rest = area.getHeight() - rule;
    const float s = std::min(rest, 15.0f);
    PlotFrame f;
    f.strip = {area.getX(), y1 + rest - s, area.getWidth(), s};
    f.plot = {area.getX(), y1 + 22.0f, area.getWidth(),
              std::max(std::max(rest - s - 22.0f, 0.0f) - 2.0f, 0.0f)};
    return f;
}

PlotFrame drawFrame(juce::Graphics& g, juce::Rectangle<float> area, const juce::String& title) {
    const auto& p = theme::palette();
    const float rule = std::min(area.getHeight(), 1.0f);
    g.setColour(p.line);
    g.fillRect(area.getX(), area.getY(), area.getWidth(), rule);
    g.setColour(p.inkDim);
    // The title ends 19 px below the rule, inside the 22 px that frameOf keeps free above the
    // plot.
    drawText(g, title, {area.getX(), area.getY() + rule + 4.0f, area.getWidth(), 15.0f},
             label(12.0f, false, 0.045f), juce::Justification::topRight);
    return frameOf(area);
}

void drawTimeGridLine(juce::Graphics& g, const PlotFrame& frame, double fraction,
                      const juce::String& text) {
    const auto& p = theme::palette();
    const auto& plot = frame.plot;
    const auto& strip = frame.strip;
    // Rounded to a whole coordinate so that the 1 px line does not smear over two columns.
    const float x = static_cast<float>(std::round(plot.getX() + fraction * plot.getWidth()));
    g.setColour(p.ink.withAlpha(kGridAlpha));
    g.fillRect(x, plot.getY(), 1.0f, plot.getHeight());

    const juce::Font font = label(11.5f, false, 0.045f);
    const float bw = textWidthOf(text, font) + 2.0f;
    // The label is centred on its line but held inside the strip: in a strip from 0 to 300, a 30
    // px label for x 295 starts at 270 instead of 280. The inner max keeps the upper bound from
    // falling below the lower one, which std::clamp requires; a label wider than the strip starts
    // at its left edge.
    const float left = std::clamp(x - bw / 2.0f, strip.getX(),
                                  std::max(strip.getX(), strip.getRight() - bw));
    g.setColour(p.inkDim);
    drawText(g, text, {left, strip.getY() + 1.0f, bw, strip.getHeight() - 1.0f}, font,
             juce::Justification::centred);
}

// Each value sits in the middle of its slot: in a plot 400 wide from x 0, value 0 lies at 0.5 and
// value 399 at 399.5. curveYAt inverts this formula, so the two must change together.
float curveX(const juce::Rectangle<float>& plot, int j) {
    return plot.getX() + (static_cast<float>(j) + 0.5f) * plot.getWidth() / kCurveValues;
}

float levelY(const juce::Rectangle<float>& plot, float v) {
    // NaN would pass through the clamp, so values that are not finite go to the bottom here.
    // Otherwise 0 is the top, -30 the middle, and -60 or less the bottom.
    if (!std::isfinite(v)) return plot.getBottom();
    return plot.getY() + plot.getHeight() * std::clamp(v / -60.0f, 0.0f, 1.0f);
}

juce::Path levelPath(const juce::Rectangle<float>& plot, const std::vector<float>& curve,
                     bool fromLeftEdge) {
    // Finds the last value above the floor, so that the line can end one point after it instead of
    // running on along the bottom. For -10, -20, -60, -60 this is index 1, and the path stops at
    // index 2.
    int last = -1;
    for (int j = 0; j < static_cast<int>(curve.size()); ++j)
        if (curve[static_cast<size_t>(j)] > -60.0f) last = j;

    juce::Path path;
    bool started = false;
    for (int j = 0; j < static_cast<int>(curve.size()); ++j) {
        const float v = curve[static_cast<size_t>(j)];
        // A NaN adds no point, so its neighbours are joined by a straight line.
        if (std::isnan(v)) continue;
        const juce::Point<float> point(curveX(plot, j), levelY(plot, v));
        if (!started) {
            // Leads in with a level stretch from the plot's edge, as the first value's own x lies
            // at least half a slot inside.
            if (fromLeftEdge) {
                path.startNewSubPath(plot.getX(), point.y);
                path.lineTo(point);
            } else {
                path.startNewSubPath(point);
            }
            started = true;
        } else {
            path.lineTo(point);
        }
        if (j > last) break;
    }
    return path;
}

float curveYAt(const juce::Rectangle<float>& plot, const std::vector<float>& curve, float px) {
    // The negated comparison also catches a NaN width, and keeps the division below from dividing
    // by zero.
    if (curve.empty() || !(plot.getWidth() > 0.0f)) return plot.getBottom();
    // The position in slots, the inverse of curveX: in a plot 400 wide from x 0, px 10.5 gives 10
    // and px 11 gives 10.5.
    const double pos = (px - plot.getX()) / plot.getWidth() * kCurveValues - 0.5;
    const int n = static_cast<int>(curve.size());
    // p: the last index <= pos, q: the first index > pos, NaN values skipped.
    const int split = pos < 0.0 ? -1 : static_cast<int>(std::min<double>(std::floor(pos), n - 1));
    int p = -1, q = -1;
    for (int k = split; k >= 0; --k)
        if (!std::isnan(curve[static_cast<size_t>(k)])) {
            p = k;
            break;
        }
    for (int k = split + 1; k < n; ++k)
        if (!std::isnan(curve[static_cast<size_t>(k)])) {
            q = k;
            break;
        }
    // Interpolates between heights, not levels, to follow the straight segments levelPath draws.
    // With index 11 NaN, heights 20 at index 10 and 40 at 12 give 35 at position 11.5.
    if (p >= 0 && q >= 0) {
        const float yp = levelY(plot, curve[static_cast<size_t>(p)]);
        const float yq = levelY(plot, curve[static_cast<size_t>(q)]);
        const auto a = static_cast<float>((pos - p) / (q - p));
        return yp + (yq - yp) * a;
    }
    // Beyond the last usable value the curve holds its height, and before the first it takes that
    // one's, like the lead-in of levelPath.
    if (p >= 0) return levelY(plot, curve[static_cast<size_t>(p)]);
    if (q >= 0) return levelY(plot, curve[static_cast<size_t>(q)]);
    return plot.getBottom();
}

juce::Font markFont() { return label(12.0f, true, 0.045f); }

juce::Rectangle<float> markLabelBox(const juce::Rectangle<float>& plot, juce::Point<float> point,
                                    float textWidth, const std::function<float(float)>& curveY) {
    const float bw = textWidth + 2.0f;
    constexpr float bh = 14.0f;
    // In order of preference: right above, left above, right below, left below. The box is 14
    // high, so each position leaves 5 px between it and the point vertically.
    const juce::Point<float> corners[4] = {
        {point.x + 6.0f, point.y - 19.0f},
        {point.x - 6.0f - bw, point.y - 19.0f},
        {point.x + 6.0f, point.y + 5.0f},
        {point.x - 6.0f - bw, point.y + 5.0f},
    };
    juce::Rectangle<float> boxes[4];
    for (int i = 0; i < 4; ++i) {
        // Inside the plot; a plot narrower or lower than the box keeps it at its left or top.
        const float bx = std::max(plot.getX(), std::min(corners[i].x, plot.getRight() - bw));
        const float by = std::max(plot.getY(), std::min(corners[i].y, plot.getBottom() - bh));
        boxes[i] = {bx, by, bw, bh};
    }
    for (const auto& box : boxes) {
        bool clear = true;
        if (curveY)
            for (float sx = box.getX() - 2.0f; clear && sx <= box.getX() + bw + 2.0f; sx += 2.0f) {
                const float y = curveY(sx);
                // The curve must stay 3 px away from the box, above or below, at each sample. For
                // a box from 50 to 64, a height of 68 or 46 is clear and 60 is not.
                clear = y > box.getY() + 17.0f || y < box.getY() - 3.0f;
            }
        if (clear) return box;
    }
    // With the curve crossing all four, the preferred place is used anyway, so a mark still gets
    // its label.
    return boxes[0];
}

void drawMark(juce::Graphics& g, const juce::Rectangle<float>& plot, juce::Point<float> point,
              const juce::String& text, std::function<float(float)> curveY, float alpha) {
    const auto& p = theme::palette();
    // Clamped before the cast, since a float outside 0 to 255 has no defined uint8 value; an alpha
    // of 0.5 gives 128. The colour also holds for the text drawn below.
    const auto a = static_cast<juce::uint8>(std::clamp(std::round(255.0f * alpha), 0.0f, 255.0f));
    g.setColour(p.ink.withAlpha(a));
    g.fillRect(point.x - 1.0f, point.y - 5.0f, 2.0f, 10.0f);
    const juce::Font font = markFont();
    // Measured in the same font that draws the text, so the box fits it.
    const auto box = markLabelBox(plot, point, textWidthOf(text, font), curveY);
    drawText(g, text, box, font, juce::Justification::centredLeft);
}

}  // namespace ui
