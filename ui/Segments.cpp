/*
 * Turns one parameter into a row of clickable boxes sized from measured text. The constructor
 * measures through setPadding, and segmentBox and frameWidth work from the stored widths, so
 * painting and hit testing agree. segs and widths run in parallel, one width per segment; a change
 * to segs or textHeight needs setPadding again. A click edits the value at once or opens a list
 * through the base class, with listSegment telling fillList which range to offer.
 */
#include "ui/Segments.h"

#include "plugin/HostParams.h"
#include "ui/Context.h"
#include "ui/Theme.h"
#include "ui/UiText.h"

#include <cmath>
#include <numeric>

namespace ui {

Segments::Segments(Context& context, int channelToUse, int indexToUse, std::vector<Seg> segments)
    : ParamControl(context, channelToUse, indexToUse), segs(std::move(segments)) {
    bool global = false;
    if (const auto* def = findDef(indexToUse, global))
        label = juce::String(std::string(def->shortName));
    setPadding(18.0f);
}

juce::String Segments::shortText(int v) const { return uitext::shortValue(index, v, textOf(v)); }

void Segments::setPadding(float newPadding) {
    padding = newPadding;
    const auto font = ui::label(textHeight, true, 0.045f);
    widths.clear();
    for (const auto& seg : segs) {
        float w = font.getStringWidthFloat(seg.label);
        // A selected range shows a value in place of its label, so the box must fit both: a label
        // of 20.3 px and a widest value of 31.2 px give 32 + 18 = 50.
        if (seg.first < seg.last)
            for (int v = seg.first; v <= seg.last; ++v)
                w = std::max(w, font.getStringWidthFloat(shortText(v)));
        widths.push_back(std::ceil(w) + padding);
    }
}

// Widths 40 and 50 give boxes at x = 1 and 41 in a frame 92 wide.
juce::Rectangle<float> Segments::segmentBox(size_t i) const {
    const float x = 1.0f + std::accumulate(widths.begin(), widths.begin() + static_cast<long>(i), 0.0f);
    return {x, 1.0f, widths[i], static_cast<float>(getHeight()) - 2.0f};
}

float Segments::frameWidth() const {
    return std::ceil(2.0f + std::accumulate(widths.begin(), widths.end(), 0.0f));
}

void Segments::paint(juce::Graphics& g) {
    const auto& p = theme::palette();
    const bool dark = dim();
    const auto font = ui::label(textHeight, true, 0.045f);
    g.setColour(dimmed(p.inkDim, dark));
    g.drawRect(juce::Rectangle<float>(0.0f, 0.0f, frameWidth(), static_cast<float>(getHeight())), 1.0f);
    const int v = value();
    for (size_t i = 0; i < segs.size(); ++i) {
        const auto& seg = segs[i];
        const auto box = segmentBox(i);
        if (seg.first <= v && v <= seg.last) {
            g.setColour(dimmed(p.ink, dark));
            g.fillRect(box);
            g.setColour(silenced(ctx, channel) ? p.bgMuted : p.bg);
            drawText(g, seg.first == seg.last ? seg.label : shortText(v), box, font,
                     juce::Justification::centred);
        } else {
            g.setColour(dimmed(p.ink, dark));
            drawText(g, seg.label, box, font, juce::Justification::centred);
        }
    }
}

bool Segments::clicked(const juce::MouseEvent& e) {
    const auto pos = e.position;
    const float h = static_cast<float>(getHeight());
    if (segs.empty() || pos.y < 1.0f)
        return true;
    for (size_t i = 0; i < segs.size(); ++i) {
        const auto box = segmentBox(i);
        // The right edge is exclusive, so an x on a shared edge selects the segment to its right.
        if (pos.x >= box.getX() && pos.x < box.getRight() && pos.y >= 1.0f && pos.y < h - 1.0f) {
            const auto& seg = segs[i];
            if (seg.first == seg.last) {
                editOnce(seg.first);
            } else {
                // Holds the index only while openList runs; at -1 fillList hands over to the base
                // class.
                listSegment = static_cast<int>(i);
                openList();
                listSegment = -1;
            }
            break;
        }
    }
    return true;
}

void Segments::fillList(juce::PopupMenu& menu) {
    if (listSegment < 0 || listSegment >= static_cast<int>(segs.size())) {
        ParamControl::fillList(menu);
        return;
    }
    const auto& seg = segs[static_cast<size_t>(listSegment)];
    const int current = value();
    // A dismissed PopupMenu reports 0, so ids are v + 1 and value 0 gets id 1.
    for (int v = seg.first; v <= seg.last; ++v)
        menu.addItem(v + 1, uitext::fullValue(index, v, textOf(v)), true, v == current);
}

}  // namespace ui
