/*
 * Builds, lays out and paints one channel's column and turns clicks on its upper band into page
 * changes, a menu or a rename. The child controls are bound to their parameters in the constructor
 * and placed by resized(), while paint() draws the texts around them from the current values. The
 * editor timer drives refreshShown(), which rebuilds the same texts and repaints only after a
 * difference. A single and a double click on the name are told apart through clickCount, which
 * mouseUp() and mouseDoubleClick() share.
 */
#include "editor/KitColumn.h"

#include "plugin/HostParams.h"
#include "plugin/PluginProcessor.h"
#include "ui/Context.h"
#include "ui/Tag.h"
#include "ui/Theme.h"
#include "ui/UiText.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

constexpr int kToneWave = 16;
constexpr int kLevel = 15;
constexpr int kPan = 33;
constexpr int kMuteGroup = 31;
constexpr int kClickDelayMs = 400;
// The first controls start at y = 140, so a click that lands in a gap between them is dropped too
// instead of changing the page.
constexpr float kBandBottom = 134.0f;  // clicks below this belong to the controls

struct KnobRow {
    int param;
    const char* label;
    bool centred;
    bool splitUnit;
};

// A row's place decides where its knob sits: resized() puts even rows on the left and odd rows on
// the right, so PITCH and BEND share the top line.
constexpr KnobRow kKnobs[8] = {
    {25, "PITCH", false, true},     {26, "BEND", true, false},        {23, "DECAY", false, false},
    {30, "MIX", false, false},      {1, "NOISE FREQ", false, false},  {6, "NOISE DECAY", false, false},
    {28, "CLICK", false, false},    {8, "DRIVE", false, false},
};

// The text width is rounded up before the 16 pixels of padding are added, so a text 9.3 wide gives
// 10 + 16 = 26.
int boxWidth(const juce::String& text, float size) {
    return static_cast<int>(std::ceil(ui::label(size, true, 0.045f).getStringWidthFloat(text))) + 16;
}

}  // namespace

// Repeats the param column of kKnobs in the same order; a change to one table has to be made in
// the other.
const int KitColumn::kKnobParams[8] = {25, 26, 23, 30, 1, 6, 28, 8};

KitColumn::KitColumn(Context& ctx, Actions& acts, int ch)
    : context(ctx),
      actions(acts),
      channel(ch),
      mute(ctx, ch, tavo::host::kMute),
      solo(ctx, ch, tavo::host::kSolo),
      group(ctx, ch, kMuteGroup),
      level(ctx, ch, kLevel),
      pan(ctx, ch, kPan),
      levelBar(ctx, ch, kLevel) {
    mute.text = "M";
    mute.textHeight = 14.0f;
    solo.text = "S";
    solo.textHeight = 14.0f;
    group.text = "GROUP";
    group.textHeight = 12.0f;
    // The number and levelBar both show kLevel, so the two are views of one value.
    level.textHeight = 16.0f;
    level.formatter = [](int v) { return juce::String(v); };
    pan.textHeight = 16.0f;
    pan.justification = juce::Justification::centredRight;
    levelBar.label = "LEVEL";
    for (const auto& row : kKnobs) {
        auto knob = std::make_unique<Knob>(ctx, ch, row.param, 60.0f);
        knob->label = row.label;
        knob->centred = row.centred;
        knob->splitUnit = row.splitUnit;
        knob->labelHeight = 14.0f;
        knob->valueHeight = 16.0f;
        // The child is registered before ownership moves into the vector; the move leaves the knob
        // at the same address, so the parent's pointer to it stays valid.
        addAndMakeVisible(*knob);
        knobs.push_back(std::move(knob));
    }
    addAndMakeVisible(mute);
    addAndMakeVisible(solo);
    addAndMakeVisible(group);
    addAndMakeVisible(level);
    addAndMakeVisible(pan);
    addAndMakeVisible(levelBar);
}

// Drops a field that is still open while the other members exist; nameEntry is declared before the
// controls and would otherwise be destroyed after them.
KitColumn::~KitColumn() { nameEntry.editor.reset(); }

// Without a processor the text falls back to consecutive notes from 36, so channel 2 shows note
// 38.
juce::String KitColumn::noteText() const {
    const int c = std::clamp(channel, 0, PluginProcessor::kChannels - 1);
    return uitext::noteName(context.processor != nullptr ? context.processor->midiNote[c].load() : 36 + c);
}

// Upper case is for display only; the stored name keeps its own case. An empty result makes
// paint() choose the layout without a name.
juce::String KitColumn::channelName() const {
    if (context.processor == nullptr || channel < 0 || channel >= PluginProcessor::kChannels) return {};
    return context.processor->channelNames[static_cast<size_t>(channel)].toUpperCase();
}

int KitColumn::waveValue() const { return Context::valueOf(context.param(channel, kToneWave)); }

// The 40 covers the margins and a gap before the note. In a column 197 wide with a note text of
// 30, the name gets 127 and ends at x = 141, while paint() starts the note at 197 - 14 - 32 = 151.
juce::Point<float> KitColumn::nameArea() const {
    const float w = ui::label(20.0f, false, 0.08f).getStringWidthFloat(noteText());
    return {static_cast<float>(getWidth()) - 40.0f - w, 24.0f};
}

juce::Rectangle<float> KitColumn::nameRect() const {
    const auto a = nameArea();
    return {14.0f, 110.0f, a.x, a.y};
}

void KitColumn::resized() {
    const int w = getWidth();
    const int h = getHeight();
    mute.setBounds(14, 140, boxWidth("M", 14.0f), 20);
    solo.setBounds(mute.getRight() + 6, 140, boxWidth("S", 14.0f), 20);
    const int gw = boxWidth("GROUP", 12.0f);
    // The right edge comes out at w - 14, the same margin as on the left, whatever the width of
    // the text.
    group.setBounds(w - (gw - 16) - 30, 140, gw, 20);
    // Two knob columns share the width less two margins of 14 and a gap of 8. For w = 197, c is
    // 80: the left knobs span 14 to 94, the right ones 102 to 182.
    const int c = (w - 36) / 2;
    for (size_t k = 0; k < knobs.size(); ++k) {
        auto& knob = *knobs[k];
        const int x = k % 2 == 0 ? 14 : c + 22;
        const int y = 178 + 128 * static_cast<int>(k / 2);
        knob.setBounds(x, y, c, static_cast<int>(knob.size + 4.0f + knob.labelHeight + knob.valueHeight + 9.0f));
    }
    level.setBounds(14, h - 26, 28, 20);
    levelBar.setBounds(48, h - 26, w - 108, 20);
    pan.setBounds(w - 52, h - 26, 38, 20);
    level.textHeight = 16.0f;
    pan.textHeight = 16.0f;
}

void KitColumn::paint(juce::Graphics& g) {
    const auto& pal = ui::theme::palette();
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const bool muted = silenced(context, channel);
    const juce::Colour bg = muted ? pal.bgMuted : pal.bg;
    g.fillAll(bg);
    g.setColour(pal.line);
    g.fillRect(0.0f, 0.0f, 1.0f, h);
    // hitUntilMs holds the time at which the flash ends, on the same clock as
    // getMillisecondCounterHiRes(). The channel test comes first because it guards the array
    // index.
    if (channel >= 0 && channel < 6 && context.hitUntilMs[channel] > juce::Time::getMillisecondCounterHiRes()) {
        g.setColour(pal.ink);
        g.fillRect(0.0f, 0.0f, w, 6.0f);
    }

    const auto numberFont = ui::display(92.0f, -0.02f);
    const juce::String number(channel + 1);
    g.setColour(muted ? pal.inkMuted : pal.ink);
    g.setFont(numberFont);
    g.drawSingleLineText(number, 12, 98);

    const juce::String note = noteText();
    const auto noteFont = ui::label(20.0f, false, 0.08f);
    const float nw = noteFont.getStringWidthFloat(note) + 2.0f;
    const juce::String name = channelName();
    const int wave = waveValue();
    const juce::String code = uitext::waveCode(wave);
    const juce::String waveName = uitext::waveName(wave);

    // A named channel shows its name under the number and moves the wave's code and name up beside
    // it; without a name the wave takes the lower line itself.
    if (name.isNotEmpty()) {
        g.setColour(pal.ink);
        ui::drawText(g, name, nameRect(), ui::label(20.0f, true, 0.08f), juce::Justification::centredLeft);
        const float x = numberFont.getStringWidthFloat(number) + 22.0f;
        const float cw = w - 14.0f - x;
        g.setColour(pal.inkDim);
        ui::drawText(g, code, {x, 26.0f, cw, 16.0f}, ui::display(12.0f, 0.0f), juce::Justification::centredRight);
        ui::drawText(g, waveName, {x, 43.0f, cw, 16.0f}, ui::label(13.0f, false, 0.05f),
                     juce::Justification::centredRight);
    } else {
        const auto codeFont = ui::display(14.0f, 0.0f);
        const float cd = codeFont.getStringWidthFloat(code);
        g.setColour(pal.inkDim);
        ui::drawText(g, code, {14.0f, 112.0f, cd + 6.0f, 22.0f}, codeFont, juce::Justification::centredLeft);
        // The wave name gets what the margins, the code box, the note and a gap of 14 leave. With
        // w = 197, nw = 32 and cd = 20 that is 97 pixels, from x = 40 to 137; the clamp keeps a
        // narrow column from giving a negative width.
        ui::drawText(g, waveName, {cd + 20.0f, 111.0f, std::max(0.0f, w - 28.0f - nw - 14.0f - (cd + 6.0f)), 22.0f},
                     ui::label(16.0f, true, 0.05f), juce::Justification::centredLeft);
    }

    g.setColour(pal.ink);
    ui::drawText(g, note, {w - 14.0f - nw, 110.0f, nw, 22.0f}, noteFont, juce::Justification::centredRight);

    const juce::String tag = stateTag(context, channel);
    if (tag.isNotEmpty()) {
        const float tw = std::ceil(ui::label(11.5f, true, 0.08f).getStringWidthFloat(tag)) + 12.0f;
        // The free space between SOLO and GROUP, less 6 pixels before the tag and 8 after it; a
        // longer tag is cut to this width rather than running under GROUP.
        const float s = static_cast<float>(group.getX() - solo.getRight() - 14);
        ui::drawTag(g, {static_cast<float>(solo.getRight() + 6), 141.0f, std::max(0.0f, std::min(s, tw)), 18.0f},
                    tag, bg, tag != "SILENT", &Palette::ink, &Palette::line);
    }
}

void KitColumn::mouseUp(const juce::MouseEvent& e) {
    if (e.mouseWasDraggedSinceMouseDown()) return;
    if (e.position.y > kBandBottom) return;
    if (nameEntry.isOpen()) return;
    if (e.mods.isPopupMenu()) {
        if (actions.channelMenu) actions.channelMenu(channel, this);
        return;
    }
    // The second release of a double click arrives here before mouseDoubleClick() and must not
    // start another page change.
    if (e.getNumberOfClicks() > 1) return;
    if (nameRect().contains(e.position)) {
        // The delayed call acts only if clickCount still has the value it saw. A first click makes
        // it 1, a double click then makes it 2, and the pending call finds 2 instead of 1 and
        // leaves. The weak reference covers a column deleted during the wait.
        const int expected = ++clickCount;
        juce::WeakReference<KitColumn> weak(this);
        juce::Timer::callAfterDelay(kClickDelayMs, [weak, expected] {
            auto* column = weak.get();
            if (column == nullptr || column->clickCount != expected || column->nameEntry.isOpen()) return;
            if (column->actions.showPage) column->actions.showPage(column->channel + 1);
        });
        return;
    }
    if (actions.showPage) actions.showPage(channel + 1);
}

void KitColumn::mouseDoubleClick(const juce::MouseEvent& e) {
    if (e.mods.isPopupMenu() || !nameRect().contains(e.position)) return;
    ++clickCount;
    const auto a = nameArea();
    // The field starts 4 pixels left of the name, which its text indent makes up for. The clamps
    // handle a column too narrow for the note, where the name area's size turns negative.
    nameEntry.open(*this,
                   {10, 109, std::max(0, juce::roundToInt(a.x)) + 8, std::max(0, juce::roundToInt(a.y)) + 2},
                   20.0f, context, channel);
}

juce::String KitColumn::getTooltip() {
    const auto pos = getMouseXYRelative().toFloat();
    if (nameRect().contains(pos))
        return "Click: show channel " + juce::String(channel + 1) + ". Double-click: rename it";
    return {};
}

// The time passed in must come from the clock that hitUntilMs uses, or the flash would disagree
// with paint().
void KitColumn::refreshShown(double now) {
    const bool muted = silenced(context, channel);
    const bool flash = channel >= 0 && channel < 6 && context.hitUntilMs[channel] > now;
    // The separator keeps name and wave apart, so text moving from one to the other still counts
    // as a change.
    const juce::String nameWave = channelName() + "|" + uitext::waveName(waveValue());
    const juce::String noteTag = noteText() + stateTag(context, channel);
    if (muted != lastMuted || nameWave != lastNameWave || noteTag != lastNoteTag) {
        // A full repaint covers the flash band as well, so lastFlash is recorded here too and the
        // next tick does not repaint the band again.
        lastMuted = muted;
        lastFlash = flash;
        lastNameWave = nameWave;
        lastNoteTag = noteTag;
        repaint();
    } else if (flash != lastFlash) {
        lastFlash = flash;
        repaint(0, 0, getWidth(), std::min(6, getHeight()));
    }
}

}  // namespace ui
