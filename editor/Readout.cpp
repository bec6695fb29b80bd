/*
 * Draws the name and value text of the parameter that the shared context holds as lastParam,
 * reading them again on every paint. The value text is split into number and unit, sized to the
 * component's width and drawn on one baseline, while refresh() keeps just a string key to decide
 * on repainting.
 */
#include "editor/Readout.h"

#include "ui/Context.h"
#include "ui/Theme.h"
#include "ui/UiText.h"

#include <algorithm>
#include <cmath>

namespace ui {

Readout::Readout(Context& ctx) : context(&ctx) { setInterceptsMouseClicks(false, false); }

Readout::Split Readout::split(const juce::String& text) {
    const int i = text.lastIndexOfChar(' ');
    // Passing 0 rules out both a missing space (-1) and a leading one. "-11.9 dB" gives "-11.9"
    // and "dB"; "1 2" stays whole because its tail has no letter.
    if (i > 0) {
        const juce::String tail = text.substring(i + 1);
        bool letter = false;
        for (auto ch : tail)
            if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) letter = true;
        if (tail.length() <= 4 && letter) return {text.substring(0, i), tail};
    }
    return {text, {}};
}

// Shrinks in steps of 1 from 34; at 12 the search ends even if the text is still too wide.
float Readout::fitSize(const Split& s, float width) {
    float size = 34.0f;
    auto needed = [&s](float sz) {
        float w = ui::display(sz, 0.0f).getStringWidthFloat(s.number);
        // The half size and the gap of 6 must match what paint() uses, or the measured width is
        // not the drawn one.
        if (s.unit.isNotEmpty()) w += ui::display(sz / 2.0f, 0.0f).getStringWidthFloat(s.unit) + 6.0f;
        return w;
    };
    while (size > 12.0f && needed(size) > width) size -= 1.0f;
    return size;
}

juce::String Readout::valueText() const {
    auto* p = context->lastParam;
    if (p == nullptr) return {};
    const int v = Context::valueOf(p);
    return uitext::fullValue(context->lastIndex, v, p->getText(p->convertTo0to1(static_cast<float>(v)), 64));
}

void Readout::refresh() {
    auto* p = context->lastParam;
    // Without a parameter the key is empty, like the initial shown, so nothing repaints before the
    // first touch.
    const juce::String key = p == nullptr ? juce::String() : p->getName(128) + "|" + p->getCurrentValueAsText();
    if (key != shown) {
        shown = key;
        repaint();
    }
}

void Readout::paint(juce::Graphics& g) {
    const auto& pal = ui::theme::palette();
    const float W = static_cast<float>(getWidth());
    const float H = static_cast<float>(getHeight());
    g.setColour(pal.inkDim);
    g.fillRect(0.0f, 0.0f, W, std::min(1.0f, H));

    auto* p = context->lastParam;
    juce::String head = "LAST TOUCHED";
    if (p != nullptr) head += " " + ui::kDot + " " + p->getName(128).toUpperCase();
    // Each height is clamped to the space left, so a low component yields 0, never a negative
    // height. With H = 100, gap is 12, lineH 15 and top 36; size 34 then puts the baseline at 68.
    const float gap = std::max(0.0f, std::min(H - 1.0f, 12.0f));
    const float lineH = std::max(0.0f, std::min(H - 1.0f - gap, 15.0f));
    ui::drawText(g, head, {0.0f, 1.0f + gap, W, lineH}, ui::label(12.0f, false, 0.045f),
                 juce::Justification::centredLeft);
    if (p == nullptr) return;

    const Split s = split(valueText());
    const float size = fitSize(s, W);
    const float top = 1.0f + gap + lineH + std::max(0.0f, std::min(8.0f, H - 1.0f - gap - lineH));
    const float baseline = std::round(top + 0.95f * size);
    g.setColour(pal.ink);
    const auto big = ui::display(size, 0.0f);
    g.setFont(big);
    g.drawSingleLineText(s.number, 0, static_cast<int>(baseline));
    if (s.unit.isNotEmpty()) {
        g.setFont(ui::display(size / 2.0f, 0.0f));
        g.drawSingleLineText(s.unit, static_cast<int>(std::round(big.getStringWidthFloat(s.number) + 6.0f)),
                             static_cast<int>(baseline));
    }
}

}  // namespace ui
