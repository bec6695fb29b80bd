/*
 * Offers the waves as a grouped popup list and paints the current one as code, name and counter.
 * Both take their texts from uitext and their range from maxValue(), so list and face agree. The
 * groups come from categoryOf, whose bounds must stay in step with startsColumn.
 */
#include "ui/WaveSelector.h"

#include "ui/Theme.h"
#include "ui/UiText.h"

#include <algorithm>

namespace ui {

const char* WaveSelector::categoryOf(int wave) {
    // The tests run in ascending order, each bound being the last wave of its group. Columns break
    // at 9, 22 and 35, which must remain first waves of a group, because fillList asks
    // startsColumn only when the header changes.
    if (wave <= 5) return "Analog";
    if (wave <= 8) return "Ring and T-bridge";
    if (wave <= 14) return "FM";
    if (wave <= 21) return "Harmonic";
    if (wave <= 25) return "Tuned percussion";
    if (wave <= 34) return "Drum head";
    if (wave <= 37) return "Cymbal";
    return "Drum head (extra)";
}

void WaveSelector::fillList(juce::PopupMenu& menu) {
    const int current = value();
    const char* category = nullptr;
    for (int v = 0; v <= maxValue(); ++v) {
        const char* c = categoryOf(v);
        if (category == nullptr || juce::String(c) != category) {
            if (startsColumn(v) && menu.getNumItems() > 0)
                menu.addColumnBreak();
            menu.addSectionHeader(c);
            category = c;
        }
        // Item ids start at 1 because a JUCE popup menu returns 0 when it is dismissed.
        menu.addItem(v + 1, uitext::waveCode(v) + "   " + uitext::waveName(v), true, v == current);
    }
}

void WaveSelector::paint(juce::Graphics& g) {
    const auto& p = theme::palette();
    const int v = value();
    const float W = static_cast<float>(getWidth());
    const float H = std::max(static_cast<float>(getHeight()), 0.0f);
    const float inner = std::max(W - 26.0f, 0.0f);

    g.setColour(p.ink);
    g.drawRect(getLocalBounds().toFloat(), 1.0f);

    const auto code = uitext::waveCode(v);
    const auto codeFont = ui::display(22.0f, 0.0f);
    const float codeWidth = std::min(inner, std::max(codeFont.getStringWidthFloat(code) + 12.0f, 46.0f));
    drawText(g, code, {13.0f, 1.0f, codeWidth, H}, codeFont, juce::Justification::centredLeft);

    // Code and counter take their widths first and the name gets the rest: at W = 300, inner is
    // 274, and a 46 px code and 90 px counter leave 138.
    const float counterWidth = std::min(inner - codeWidth, 90.0f);
    g.setColour(hover ? p.ink : p.inkDim);
    drawText(g, "WAVE " + juce::String(v + 1) + " / " + juce::String(maxValue() + 1),
             {inner + 13.0f - counterWidth, 2.0f, counterWidth, H}, ui::label(12.0f, false, 0.045f),
             juce::Justification::centredRight);

    g.setColour(p.ink);
    drawText(g, uitext::waveName(v), {codeWidth + 13.0f, 1.0f, inner - codeWidth - counterWidth, H},
             ui::label(18.0f, true, 0.06f), juce::Justification::centredLeft);
}

}  // namespace ui
