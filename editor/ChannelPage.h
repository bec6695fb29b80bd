#pragma once

// The page of one channel (pages 1..6): its number, name, mute and solo with the state
// tag, the setup rows with MIDI learn, the actions and the readout in the left band;
// to the right the TONE block (wave, ten knobs, decay type, level curve), the MIX
// knob, the NOISE block (filter type, six knobs, attack mode, decay type, level curve,
// filter curve) and the CLICK, DIST, EQ, ECHO and OUTPUT blocks below. Every sound
// parameter of the channel has one control here.
//
// Tavo Vivor Single shows one such page, for its one channel, without mute, solo,
// state tag or MIDI learn, with only the "VELOCITY" and "CHROMATIC" rows, the
// action "Random sound" and the wave's code in place of the channel number.

#include "editor/Actions.h"
#include "editor/LabelledSegments.h"
#include "editor/NameEntry.h"
#include "editor/Readout.h"
#include "plugin/Edition.h"
#include "ui/ActionText.h"
#include "ui/FilterCurveView.h"
#include "ui/Knob.h"
#include "ui/NoiseEnvelopeView.h"
#include "ui/Segments.h"
#include "ui/SetupRow.h"
#include "ui/ToggleBox.h"
#include "ui/ToneEnvelopeView.h"
#include "ui/ValueText.h"
#include "ui/WaveSelector.h"

#include <memory>
#include <vector>

namespace ui {

class ChannelPage : public juce::Component, public juce::TooltipClient {
public:
    ChannelPage(Context& context, Actions& actions, int channel);
    ~ChannelPage() override;

    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    juce::String getTooltip() override;

    // Makes a knob of the channel's parameter, appends it to knobs and shows it.
    Knob* knob(int index, float size);
    // Draws one section block: its right and bottom rules, its title and subtitle.
    void block(juce::Graphics& g, juce::Rectangle<float> area, const juce::String& title,
               const juce::String& subtitle) const;

    // The knob and the captioned switch of a parameter (null when there is none).
    Knob* knobFor(int index) const;
    LabelledSegments* labelledFor(int index) const;

    // One tick of the editor timer: rows, learn text, undo and redo, readout, views,
    // and a repaint of the flash stripe or the whole page when their state changed.
    void refreshShown(double now);

    // The name area (x 28..232, y 136..162).
    static juce::Rectangle<float> nameArea() { return {28.0f, 136.0f, 204.0f, 26.0f}; }
    // The top of the first setup row: Tavo Vivor Single, without mute and solo,
    // starts its two rows higher.
    static int rowsTop() { return tavo::kSingleEdition ? 176 : 212; }

    // Tavo Vivor Single draws its wave's code where the six-channel page has its
    // number, at the first size of 120, 116, ..., 52 at which the code is at most
    // kBigCodeWidth wide in the display face, else at 48; always on baseline 124.
    static constexpr float kBigCodeWidth = 210.0f;
    static float bigCodeSize(const juce::String& text);

    Context& context;
    Actions& actions;
    const int channel;
    std::unique_ptr<ToggleBox> mute, solo;
    std::vector<std::unique_ptr<SetupRow>> rows;
    std::unique_ptr<ActionText> learn;
    ActionText browse, random, copy, paste, undo, redo;
    Readout readout;
    WaveSelector wave;
    std::vector<std::unique_ptr<Knob>> knobs;
    std::vector<std::unique_ptr<LabelledSegments>> labelled;
    std::unique_ptr<Segments> filterType, distType;
    ToggleBox sync;
    ValueText echoDivision, echoTempo;
    ToneEnvelopeView toneView;
    NoiseEnvelopeView noiseView;
    FilterCurveView filterView;
    NameEntry nameEntry;
    bool lastMuted = false;
    bool lastFlash = false;
    juce::String lastKey;
    bool learnShown = false;

private:
    juce::String shownName() const;
    void placeLearn();
};

}  // namespace ui
