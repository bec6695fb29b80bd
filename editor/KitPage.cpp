/*
 * Assembles the kit page from its left band of controls and one KitColumn per channel. The buttons
 * call through Actions or straight into the processor, and the echo and MIDI rows read their state
 * through the shared Context. Layout is fixed horizontally, and only the readout and the columns
 * follow the page's height. The editor timer calls refreshShown(), which passes the tick on to the
 * parts that can change without a click.
 */
#include "editor/KitPage.h"

#include "plugin/HostParams.h"
#include "plugin/PluginProcessor.h"
#include "ui/Context.h"
#include "ui/Theme.h"

#include <algorithm>
#include <cmath>

namespace ui {

juce::String midiInText(int v) { return v == 0 ? juce::String("OMNI") : juce::String(v); }

namespace {

// The row holds no value of its own: it reads and writes the processor's midiChannel. Without a
// processor it reads 0, shown as OMNI, and ignores writes; a written 17 is stored as 16.
SetupRow makeMidiIn(Context& ctx) {
    auto* p = ctx.processor;
    return SetupRow(
        "MIDI IN", "MIDI channel of the note map (all channels: OMNI)",
        [p] { return p != nullptr ? p->midiChannel.load() : 0; },
        [p](int v) {
            if (p != nullptr) p->midiChannel.exchange(std::clamp(v, 0, 16));
        },
        midiInText, 0, 16, 0);
}

bool syncOn(const Context& ctx) {
    auto* sync = ctx.param(-1, tavo::host::kEchoSync);
    return sync != nullptr && Context::valueOf(sync) != 0;
}

// The exact opposite of syncOn(), so either the division or the tempo is in use. If the parameter
// is missing, it is the tempo.
bool syncOff(const Context& ctx) {
    auto* sync = ctx.param(-1, tavo::host::kEchoSync);
    return sync == nullptr || Context::valueOf(sync) == 0;
}

}  // namespace

// The callbacks keep references to the context and the actions, so both must outlive the page.
// Each action is tested when clicked, so it may be assigned after the page is built.
KitPage::KitPage(Context& ctx, Actions& acts)
    : context(ctx),
      actions(acts),
      save("Save", [&acts] {
          if (acts.saveKit) acts.saveKit();
      }),
      randomKit("Random kit", [&acts] {
          if (acts.randomKit) acts.randomKit();
      }),
      undo("Undo", [p = ctx.processor] {
          if (p != nullptr) p->undo();
      }),
      redo("Redo", [p = ctx.processor] {
          if (p != nullptr) p->redo();
      }),
      sync(ctx, -1, tavo::host::kEchoSync),
      echoDivision(ctx, -1, tavo::host::kEchoDivision),
      echoTempo(ctx, -1, tavo::host::kEchoTempo),
      midiIn(makeMidiIn(ctx)),
      readout(ctx) {
    save.setTooltip("Store the kit in the USER bank");
    randomKit.setTooltip("A new sound on every channel, drawn from the factory sounds. Undo goes back");
    auto* p = ctx.processor;
    undo.enabled = [p] { return p != nullptr && !p->undoStack.empty(); };
    redo.enabled = [p] { return p != nullptr && !p->redoStack.empty(); };
    sync.text = "SYNC";
    sync.textHeight = 13.0f;
    echoDivision.inUse = [&ctx] { return syncOn(ctx); };
    echoTempo.inUse = [&ctx] { return syncOff(ctx); };

    addAndMakeVisible(save);
    addAndMakeVisible(randomKit);
    addAndMakeVisible(undo);
    addAndMakeVisible(redo);
    addAndMakeVisible(sync);
    addAndMakeVisible(echoDivision);
    addAndMakeVisible(echoTempo);
    addAndMakeVisible(midiIn);
    addAndMakeVisible(readout);
    for (int c = 0; c < PluginProcessor::kChannels; ++c) {
        columns.push_back(std::make_unique<KitColumn>(ctx, acts, c));
        addAndMakeVisible(*columns.back());
    }
    // Applies the enabled tests set above at once instead of waiting for the first timer tick.
    undo.refresh();
    redo.refresh();
}

KitPage::~KitPage() = default;

void KitPage::resized() {
    const int h = getHeight();
    save.setBounds(28, 18, 200, 18);
    randomKit.setBounds(28, 49, 200, 18);
    undo.setBounds(28, 80, undo.preferredWidth(), 18);
    // The gap of 16 is where paint() centres the dot between the two words.
    redo.setBounds(undo.getRight() + 16, 80, redo.preferredWidth(), 18);
    const int syncWidth = static_cast<int>(std::ceil(ui::label(13.0f, true, 0.045f).getStringWidthFloat("SYNC"))) + 16;
    sync.setBounds(72, 109, syncWidth, 20);
    echoDivision.setBounds(sync.getRight() + 10, 110, 44, 18);
    echoTempo.setBounds(echoDivision.getRight() + 6, 110, 70, 18);
    midiIn.setBounds(28, 142, 204, 18);
    readout.setBounds(28, h - 167, 204, 135);
    // A sixth of 1180 pixels. Rounding both edges from the same product makes neighbours meet
    // without a gap or overlap: the first columns run 0 to 197, 197 to 393 and 393 to 590, and the
    // last ends at 260 + 1180 = 1440.
    const float step = 196.66667f;
    for (size_t i = 0; i < columns.size(); ++i) {
        const int x0 = juce::roundToInt(static_cast<float>(i) * step);
        const int x1 = juce::roundToInt(static_cast<float>(i + 1) * step);
        // The top 2 pixels stay free for the line drawn by paint(), and the bottom edge lies at h
        // - 32, level with the readout's.
        columns[i]->setBounds(260 + x0, 2, x1 - x0, h - 34);
    }
}

void KitPage::paint(juce::Graphics& g) {
    const auto& pal = ui::theme::palette();
    g.setColour(pal.ink);
    g.fillRect(0, 0, getWidth(), 2);
    const auto font = ui::label(14.0f, false, 0.045f);
    g.setColour(pal.inkDim);
    ui::drawText(g, "ECHO", {28.0f, 110.0f, 44.0f, 18.0f}, font, juce::Justification::centredLeft);
    g.setColour(pal.inkDim.withAlpha(static_cast<juce::uint8>(0x99)));
    ui::drawText(g, ui::kDot, {static_cast<float>(undo.getRight()), 80.0f, 16.0f, 18.0f}, font,
                 juce::Justification::centred);
}

void KitPage::refreshShown(double now) {
    readout.refresh();
    midiIn.refresh();
    undo.refresh();
    redo.refresh();
    for (auto& column : columns) column->refreshShown(now);
}

}  // namespace ui
