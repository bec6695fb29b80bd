// The browser's layout and painting: the top band (tabs, title, info line,
// preview switch, target channel, LOAD and CLOSE), the jump column, the hint
// lines, the column headings and the rows of the list.

#include "editor/Browser.h"

#include "plugin/PluginProcessor.h"
#include "ui/Theme.h"
#include "ui/UiText.h"

#include <algorithm>

namespace ui {

namespace {

using juce::Justification;
using juce::Rectangle;

// Built once on the first call and returned by reference, so the info line does not join the
// pieces anew for each separator.
const juce::String& sep() {
    static const juce::String s = " " + kDot + " ";
    return s;
}

// Pads with zeros to three digits: 7 gives "007", while a longer number keeps its digits. Callers
// pass a zero-based index plus one.
juce::String padded(int v) {
    return juce::String(v).paddedLeft('0', 3);
}

// Only the wave's name is upper-cased; its code is shown just as uitext gives it.
juce::String waveText(int wave) {
    return uitext::waveCode(wave) + " " + uitext::waveName(wave).toUpperCase();
}

juce::Font labelFont(float size, bool semibold = false, float kerning = 0.045f) {
    return label(size, semibold, kerning);
}

// A channel's shown name: its name upper-cased, or "CHANNEL n" when it has none.
juce::String channelCaption(const juce::String& name, int channel) {
    // The channel counts from 0, so an unnamed channel 0 reads "CHANNEL 1".
    return name.isEmpty() ? "CHANNEL " + juce::String(channel + 1) : name.toUpperCase();
}

}  // namespace

void Browser::resized() {
    // The list starts at kListX, kListY and stops 44 px above the bottom edge: 102 + 44 = 146, so
    // a height of 800 leaves 654. The lower limit of 186 keeps it at least 40 px high however
    // small the browser gets.
    viewport->setBounds(288, 102, 1124, std::max(getHeight(), 186) - 146);
    buildRows();
}

// The scroll bar stores these colours itself instead of reading the palette when it paints, so
// they must be set again whenever the palette changes.
void Browser::applyScrollColours() {
    const auto& p = theme::palette();
    auto& bar = viewport->getVerticalScrollBar();
    // 0xB2 is 178 of 255, about 70 % opaque. The cast picks the 0..255 overload of withAlpha over
    // the one that takes a 0..1 float; a plain int would fit both equally.
    bar.setColour(juce::ScrollBar::thumbColourId, p.inkDim.withAlpha(static_cast<juce::uint8>(0xB2)));
    bar.setColour(juce::ScrollBar::trackColourId, juce::Colours::transparentBlack);
}

void Browser::lookAndFeelChanged() {
    applyScrollColours();
    repaint();
}

// Works from the last position mouseMove stored, in the browser's own coordinates.
// isMouseOver(true) also counts the child components, so over the list it is the position
// mouseExit puts outside that turns this false.
bool Browser::hovered(Rectangle<float> area) const {
    return isMouseOver(true) && area.contains(hoverPos);
}

// isItem is asked first, so rows is indexed only for an item row; with the cursor on no item the
// title falls back to the name of the tab.
juce::String Browser::title() const {
    if (isItem(cursor))
        return rows[static_cast<size_t>(cursor)].text.toUpperCase();
    return tab == Tab::kits ? "KITS" : "SOUNDS";
}

// Builds one of three texts: role, source and wave for a sound, the slot for a USER kit, or bank,
// category and position for a built-in kit. An index outside its list gives an empty line instead
// of a read past the end.
juce::String Browser::infoLine() const {
    if (!isItem(cursor))
        return {};
    const Row& r = rows[static_cast<size_t>(cursor)];
    if (tab == Tab::sounds) {
        if (r.item < 0 || r.item >= static_cast<int>(sounds.size()))
            return {};
        const Sound& s = sounds[static_cast<size_t>(r.item)];
        // A presetIndex of 0 or more marks a library preset, which has no kit to name. Any other
        // sound shows where it is stored: bank "USER" and kit "Night" give "USER KIT NIGHT".
        const juce::String source =
            s.presetIndex >= 0 ? juce::String("CHANNEL PRESET") : s.bank + " KIT " + s.kit.toUpperCase();
        return s.role + sep() + source + sep() + waveText(s.params[tavo::Param::tone_wave]);
    }
    // This has to come before the lookup in library.banks, because a USER row is described by its
    // slot alone. Slots are shown from 1, so kit 4 reads "SLOT 005".
    if (r.bank == kUserBank)
        return kUserBankName + sep() + "SLOT " + padded(r.kit + 1);
    const auto& banks = *library.banks;
    if (r.bank < 0 || r.bank >= static_cast<int>(banks.size()))
        return {};
    const KitBank& bank = banks[static_cast<size_t>(r.bank)];
    if (r.kit < 0 || r.kit >= static_cast<int>(bank.kits.size()))
        return {};
    // Only the position is padded, not the total: kit 11 of a bank of 64 reads "012 / 64".
    return bank.name + sep() + bank.kits[static_cast<size_t>(r.kit)].category.toUpperCase() + sep() +
           padded(r.kit + 1) + " / " + juce::String(static_cast<int>(bank.kits.size()));
}

// On the kits tab the marked entries follow the cursor row; on the sounds tab the mark follows the
// filter. The areas drawn here are the ones mouseUp and tooltipAt test, so drawing and clicks stay
// together.
void Browser::paintJumps(juce::Graphics& g) {
    const auto& p = theme::palette();
    if (tab == Tab::kits) {
        // The last heading at or above the cursor wins in each of the two levels, which relies on
        // jumps being in row order.
        int activeBank = -1, activeGroup = -1;
        if (cursor >= 0) {
            for (size_t i = 0; i < jumps.size(); ++i) {
                if (jumps[i].row > cursor)
                    continue;
                if (jumps[i].heading == 1)
                    activeBank = static_cast<int>(i);
                else
                    activeGroup = static_cast<int>(i);
            }
            // A group listed before the active bank belongs to an earlier bank. With a bank at row
            // 0, its group at row 1, a second bank at row 20 and the cursor at row 25, the scan
            // ends with bank 2 and group 1, and the group is dropped.
            if (activeGroup < activeBank)
                activeGroup = -1;
        }
        for (size_t i = 0; i < jumps.size(); ++i) {
            const Jump& j = jumps[i];
            const auto a = j.area;
            const bool over = hovered(a);
            if (j.heading == 1) {
                const bool active = static_cast<int>(i) == activeBank;
                g.setColour(active || over ? p.ink : p.inkDim);
                // The last 30 px are kept free for the count, which is drawn over the same area
                // from the right.
                drawText(g, j.label, {a.getX(), a.getY(), std::max(0.0f, a.getWidth() - 30.0f), a.getHeight()},
                         display(13.0f, 0.02f), Justification::centredLeft);
            } else {
                const bool active = static_cast<int>(i) == activeGroup;
                if (active) {
                    g.setColour(p.ink);
                    g.fillRect(Rectangle<float>(a.getX(), a.getY() + 5.0f, 2.0f, std::max(0.0f, a.getHeight() - 10.0f)));
                }
                g.setColour(active || over ? p.ink : p.inkDim);
                // The label is indented 12 px, clear of the active bar, and leaves 50 px for the
                // count: an area 204 px wide gives it 142. The inner and outer limits keep a
                // narrow area from producing a negative width.
                drawText(g, j.label,
                         {a.getX() + 12.0f, a.getY(), std::max(0.0f, std::max(0.0f, a.getWidth() - 12.0f) - 50.0f),
                          a.getHeight()},
                         labelFont(15.0f, active), Justification::centredLeft);
            }
            g.setColour(p.inkDim);
            drawText(g, j.count, a, labelFont(14.0f), Justification::centredRight);
        }
        return;
    }
    for (const Jump& j : jumps) {
        const auto a = j.area;
        // The match is on the filter text, not on a position, so the mark stays right when the
        // list of roles is refilled.
        const bool active = j.filter == filter;
        juce::Colour colour = hovered(a) ? p.ink : p.inkDim;
        if (active) {
            g.setColour(p.ink);
            g.fillRect(Rectangle<float>(a.getX(), a.getY() + 1.0f, a.getWidth(), std::max(0.0f, a.getHeight() - 2.0f)));
            // Set after the hover colour so that it replaces it: text in ink would vanish on the
            // ink fill.
            colour = p.bg;
        }
        g.setColour(colour);
        drawText(g, j.label,
                 {a.getX() + 10.0f, a.getY(), std::max(0.0f, std::max(0.0f, a.getWidth() - 10.0f) - 50.0f), a.getHeight()},
                 labelFont(15.0f, active), Justification::centredLeft);
        // Uses the same colour as the label, so the count also stays readable on the filled entry.
        drawText(g, j.count, {a.getX(), a.getY(), std::max(0.0f, a.getWidth() - 10.0f), a.getHeight()}, labelFont(14.0f),
                 Justification::centredRight);
    }
}

// The top band uses fixed positions that mouseUp and tooltipAt repeat as numbers of their own;
// moving a control here means moving it there too. The list is a child component and is painted
// after this, on top.
void Browser::paint(juce::Graphics& g) {
    const auto& p = theme::palette();
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const bool soundsTab = tab == Tab::sounds;

    // 1. Background, top rule, column divider.
    g.fillAll(p.bg);
    g.setColour(p.ink);
    g.fillRect(Rectangle<float>(0.0f, 0.0f, w, 2.0f));
    g.setColour(p.line);
    // x 259 is the last pixel column of the 260 px strip that mouseMove repaints.
    g.fillRect(Rectangle<float>(259.0f, 2.0f, 1.0f, std::max(0.0f, h - 2.0f)));

    // 2. Tabs; Tavo Vivor Single, with one tab, names it instead.
    const juce::Font tabFont = labelFont(14.0f, true);
    if (tavo::kSingleEdition) {
        g.setColour(p.ink);
        drawText(g, "SOUNDS", {28.0f, 22.0f, 204.0f, 30.0f}, display(22.0f, 0.01f), Justification::centredLeft);
    } else {
        g.setColour(p.ink);
        g.drawRect(Rectangle<float>(28.0f, 22.0f, 204.0f, 30.0f), 1.0f);
    }
    // The loop index is compared with the value of the Tab enum, so kits must stay 0 and sounds 1.
    // The edition test in the condition skips the loop altogether in Tavo Vivor Single.
    for (int t = 0; t < 2 && !tavo::kSingleEdition; ++t) {
        const Rectangle<float> button(28.0f + 102.0f * static_cast<float>(t), 22.0f, 102.0f, 30.0f);
        const bool shown = static_cast<int>(tab) == t;
        if (shown) {
            g.setColour(p.ink);
            g.fillRect(button);
            g.setColour(p.bg);
        } else {
            g.setColour(hovered(button) ? p.ink : p.ink.withAlpha(static_cast<juce::uint8>(0xEB)));
        }
        drawText(g, t == 0 ? "KITS" : "SOUNDS", button, tabFont, Justification::centred);
    }

    // 3. Jump column; 4. hint lines.
    paintJumps(g);
    g.setColour(p.inkDim);
    const juce::Font hintFont = labelFont(13.0f);
    // The hints hang from the bottom edge, 19 px apart. The last one ends at h - 44, level with
    // the bottom of the list as resized sets it.
    drawText(g, "CLICK OR UP / DOWN: HEAR IT", {28.0f, h - 101.0f, 204.0f, 19.0f}, hintFont, Justification::centredLeft);
    drawText(g, "DOUBLE-CLICK OR ENTER: LOAD", {28.0f, h - 82.0f, 204.0f, 19.0f}, hintFont, Justification::centredLeft);
    drawText(g, "ESC: BACK TO THE PAGE", {28.0f, h - 63.0f, 204.0f, 19.0f}, hintFont, Justification::centredLeft);

    // 5. Title; 6. info line.
    const float titleWidth = soundsTab && !tavo::kSingleEdition ? 552.0f : 828.0f;
    g.setColour(p.ink);
    drawText(g, title(), {288.0f, 18.0f, titleWidth, 32.0f}, display(22.0f, 0.01f), Justification::centredLeft);
    g.setColour(p.inkDim);
    drawText(g, infoLine(), {288.0f, 54.0f, titleWidth, 18.0f}, labelFont(14.0f), Justification::centredLeft);

    // 7. Preview switch.
    const Rectangle<float> sw(previewX(), 22.0f, 92.0f, 26.0f);
    if (previewOn) {
        g.setColour(p.ink);
        g.fillRect(sw);
        g.setColour(p.bg);
    } else {
        g.setColour(hovered(sw) ? p.ink : p.inkDim);
        g.drawRect(sw, 1.0f);
        // When the switch is off only its frame dims; the word keeps the full ink colour.
        g.setColour(p.ink);
    }
    drawText(g, "PREVIEW", sw, tabFont, Justification::centred);

    // 8. Target channel of the sounds tab (Tavo Vivor Single has one channel).
    if (soundsTab && !tavo::kSingleEdition) {
        g.setColour(p.inkDim);
        drawText(g, "LOAD INTO", {962.0f, 22.0f, 80.0f, 26.0f}, labelFont(14.0f), Justification::centredRight);
        g.drawRect(Rectangle<float>(1052.0f, 22.0f, 180.0f, 26.0f), 1.0f);
        // Each button is 30 px wide, so six fill the 180 px frame exactly; channel index 2 starts
        // at 1052 + 60 = 1112.
        for (int k = 0; k < Kit::kNumChannels; ++k) {
            const Rectangle<float> b(1052.0f + 30.0f * static_cast<float>(k), 22.0f, 30.0f, 26.0f);
            if (k == channel) {
                g.setColour(p.ink);
                g.fillRect(b);
                g.setColour(p.bg);
            } else {
                g.setColour(hovered(b) ? p.ink : p.ink.withAlpha(static_cast<juce::uint8>(0xEB)));
            }
            drawText(g, juce::String(k + 1), b, tabFont, Justification::centred);
        }
        g.setColour(p.inkDim);
        // The name is read from the processor at each paint, so a renamed channel shows as soon as
        // the band is repainted. channel is used as an index unchecked and must be in range here.
        drawText(g, channelCaption(processor().channelNames[static_cast<size_t>(channel)], channel),
                 {1052.0f, 52.0f, 180.0f, 18.0f}, labelFont(13.0f), Justification::centred);
    }

    // 9. LOAD; 10. CLOSE.
    const Rectangle<float> loadButton(1252.0f, 22.0f, 84.0f, 26.0f);
    if (hovered(loadButton)) {
        g.setColour(p.ink);
        g.fillRect(loadButton);
        g.setColour(p.bg);
    } else {
        g.setColour(p.ink);
        g.drawRect(loadButton, 1.0f);
    }
    drawText(g, "LOAD", loadButton, tabFont, Justification::centred);
    const Rectangle<float> closeButton(1348.0f, 22.0f, 64.0f, 26.0f);
    g.setColour(hovered(closeButton) ? p.ink : p.inkDim);
    drawText(g, "CLOSE", closeButton, labelFont(14.0f, true, 0.08f), Justification::centredRight);

    // 11. Column headings; 12. heading rule.
    g.setColour(p.inkDim);
    const juce::Font headingFont = labelFont(12.0f);
    if (soundsTab) {
        // These headings stand in the browser's space and the cells in the list's, 288 px further
        // left: 304, 728 and 928 here are 16, 440 and 640 in List::paint.
        drawText(g, "SOUND", {304.0f, 82.0f, 200.0f, 16.0f}, headingFont, Justification::centredLeft);
        drawText(g, "FROM", {728.0f, 82.0f, 190.0f, 16.0f}, headingFont, Justification::centredLeft);
        drawText(g, "WAVE", {928.0f, 82.0f, 200.0f, 16.0f}, headingFont, Justification::centredLeft);
    } else {
        drawText(g, "#", {304.0f, 82.0f, 40.0f, 16.0f}, headingFont, Justification::centredLeft);
        drawText(g, "KIT", {348.0f, 82.0f, 200.0f, 16.0f}, headingFont, Justification::centredLeft);
        // 708 is 288 + 420, the list's first channel column. The step of 344 / 3, about 114.67,
        // equals the list's own step when the list is 1116 px wide: (1116 - 428) / 6.
        for (int k = 0; k < Kit::kNumChannels; ++k)
            drawText(g, "CH " + juce::String(k + 1),
                     {708.0f + static_cast<float>(k) * 344.0f / 3.0f, 82.0f, 344.0f / 3.0f, 16.0f}, headingFont,
                     Justification::centredLeft);
    }
    g.setColour(p.line);
    g.fillRect(Rectangle<float>(288.0f, 101.0f, 1124.0f, 1.0f));
}

// Draws only the rows that meet the clip area, so scrolling or a single repainted row does not
// cost a pass over the whole list. Row positions are in the list's own coordinates.
void Browser::List::paint(juce::Graphics& g) {
    const Browser& b = *browser;
    // The search for the first visible row needs at least one row to return.
    if (b.rows.empty())
        return;
    const auto& p = theme::palette();
    const auto clip = g.getClipBounds();
    const float L = static_cast<float>(getWidth());
    const bool soundsTab = b.tab == Tab::sounds;
    const float c = (L - 8.0f - 420.0f) / 6.0f;

    for (size_t i = static_cast<size_t>(b.rowIndexAtOrAbove(clip.getY())); i < b.rows.size(); ++i) {
        const Row& r = b.rows[i];
        // Rows are stacked from top to bottom, so the first one below the clip ends the work.
        if (r.y > clip.getBottom())
            break;
        const float y = static_cast<float>(r.y);
        const float rh = static_cast<float>(r.height);
        if (r.kind == bankHeader) {
            const juce::Font font = display(22.0f, 0.01f);
            g.setColour(p.ink);
            g.setFont(font);
            g.drawSingleLineText(r.text.toUpperCase(), 16, r.y + 40);
            // Measured with the font and the upper-cased text just drawn, so the detail follows
            // the name closely: a name 120 px wide puts it at 16 + 120 + 16 = 152.
            const float t = font.getStringWidthFloat(r.text.toUpperCase());
            g.setColour(p.inkDim);
            drawText(g, r.detail, {16.0f + t + 16.0f, y + 24.0f, 300.0f, 20.0f}, labelFont(14.0f),
                     Justification::centredLeft);
            g.setColour(p.ink);
            g.fillRect(Rectangle<float>(0.0f, y + rh - 1.0f, L, 1.0f));
            continue;
        }
        if (r.kind == groupHeader) {
            const juce::Font font = display(13.0f, 0.08f);
            g.setColour(p.ink);
            drawText(g, r.text.toUpperCase(), {16.0f, y + 14.0f, 400.0f, 18.0f}, font, Justification::centredLeft);
            const float t = font.getStringWidthFloat(r.text.toUpperCase());
            g.setColour(p.inkDim);
            drawText(g, r.detail, {16.0f + t + 14.0f, y + 14.0f, 200.0f, 18.0f}, labelFont(13.0f),
                     Justification::centredLeft);
            g.setColour(p.line);
            g.fillRect(Rectangle<float>(0.0f, y + rh - 1.0f, L, 1.0f));
            continue;
        }
        if (r.kind == message) {
            g.setColour(p.inkDim);
            drawText(g, r.text, {16.0f, y, std::max(0.0f, L - 16.0f), rh}, labelFont(15.0f), Justification::centredLeft);
            continue;
        }

        const Rectangle<float> band(0.0f, y + 1.0f, L, std::max(0.0f, rh - 2.0f));
        juce::Colour primary = p.ink, secondary = p.inkDim;
        // The cursor is tested before the hover, so a row that is both is only filled. The text
        // colours switch to the background colour here, which is why everything below draws with
        // primary and secondary.
        if (static_cast<int>(i) == b.cursor) {
            g.setColour(p.ink);
            g.fillRect(band);
            primary = p.bg;
            secondary = p.bg.withAlpha(static_cast<juce::uint8>(0xCC));
        } else if (static_cast<int>(i) == b.hoverRow) {
            g.setColour(p.inkDim);
            g.drawRect(band, 1.0f);
        }
        if (static_cast<int>(i) == b.currentRow) {
            g.setColour(primary);
            // The dot covers x 4 to 10, left of the text at 16, and takes the primary colour so
            // that it also shows on the filled cursor row.
            g.fillEllipse(4.0f, y + rh / 2.0f - 3.0f, 6.0f, 6.0f);
        }

        if (soundsTab) {
            // A row whose sound is out of range keeps its band and dot but gets no text.
            if (r.item < 0 || r.item >= static_cast<int>(b.sounds.size()))
                continue;
            const Sound& s = b.sounds[static_cast<size_t>(r.item)];
            const juce::String name = s.name.toUpperCase();
            const juce::Font nameFont = labelFont(16.0f, true);
            g.setColour(primary);
            drawText(g, name, {16.0f, y, 404.0f, rh}, nameFont, Justification::centredLeft);
            const float n = nameFont.getStringWidthFloat(name);
            g.setColour(secondary);
            // The kit name starts 6 px after the sound name and must end at 420: a name 100 px
            // wide puts it at 122 with 298 px left. From 364 px on it is left out, as fewer than
            // 35 px would remain.
            if (s.kit.isNotEmpty() && n < 364.0f)
                drawText(g, kDot + " " + s.kit.toUpperCase(), {n + 22.0f, y, std::max(0.0f, 420.0f - (n + 22.0f)), rh},
                         labelFont(16.0f), Justification::centredLeft);
            const juce::Font small = labelFont(14.0f);
            drawText(g, s.presetIndex >= 0 ? juce::String("CHANNEL PRESET") : s.bank.toUpperCase(),
                     {440.0f, y, 190.0f, rh}, small, Justification::centredLeft);
            drawText(g, waveText(s.params[tavo::Param::tone_wave]), {640.0f, y, 280.0f, rh}, small,
                     Justification::centredLeft);
            continue;
        }

        const juce::Font small = labelFont(14.0f);
        g.setColour(secondary);
        drawText(g, padded(r.kit + 1), {16.0f, y, 40.0f, rh}, small, Justification::centredLeft);
        g.setColour(primary);
        drawText(g, r.text.toUpperCase(), {60.0f, y, 340.0f, rh}, display(15.0f, 0.01f), Justification::centredLeft);
        const Kit* kit = b.kitOf(r);
        // Without kit data the row still shows its number and name; only the channel columns stay
        // empty.
        if (kit == nullptr)
            continue;
        g.setColour(secondary);
        for (int k = 0; k < Kit::kNumChannels; ++k) {
            const auto ki = static_cast<size_t>(k);
            const juce::String& cn = kit->channelNames[ki];
            // A channel without a name is identified by the code of its wave instead.
            const juce::String text =
                cn.isEmpty() ? uitext::waveCode(kit->channels[ki][tavo::Param::tone_wave]) : cn.toUpperCase();
            drawText(g, text, {420.0f + static_cast<float>(k) * c, y, std::max(0.0f, c - 10.0f), rh}, small,
                     Justification::centredLeft);
        }
    }
}

}  // namespace ui
