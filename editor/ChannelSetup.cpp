/*
 * Builds the setup rows of one channel and the texts and labels that go with its controls. A row
 * gets a getter that reads the processor's atomic each time it is asked, a setter that limits the
 * value before writing it back, a text function, a range and a default. No value is cached here,
 * so a change made elsewhere shows at the next read. The row lambdas keep a raw processor pointer,
 * so the processor must outlive the rows.
 */
#include "editor/ChannelSetup.h"

#include "plugin/Edition.h"
#include "plugin/PluginProcessor.h"
#include "ui/Theme.h"
#include "ui/UiText.h"

#include <algorithm>

namespace ui::setup {

namespace {

constexpr int kChannels = PluginProcessor::kChannels;

bool inRange(int c) { return c >= 0 && c < kChannels; }
int clampChannel(int c) { return std::clamp(c, 0, kChannels - 1); }

}  // namespace

juce::String noteText(int v) { return uitext::noteName(v) + " " + ui::kDot + " " + juce::String(v); }

// The clamp keeps the index inside the table; the table and the velocity row's maximum of 5 must
// change together.
juce::String velocityText(int v) {
    static const char* const names[] = {"LIN", "LOG 1", "LOG 2", "LOG 3", "OFFSET 1", "OFFSET 2"};
    return names[std::clamp(v, 0, 5)];
}

juce::String chromaticText(int v) { return v != 0 ? "ON" : "OFF"; }

juce::String outputText(int v) { return v == 0 ? juce::String("MAIN") : "OUT " + juce::String(v); }

// Two indices are in play: r, clamped to a real channel, serves reads and defaults, while c stays
// as passed so that the setters can refuse it. Channel 9 would show channel 5's values, and its
// setters would store nothing.
std::vector<std::unique_ptr<SetupRow>> makeRows(PluginProcessor* p, int c) {
    const int r = clampChannel(c);
    std::vector<std::unique_ptr<SetupRow>> rows;
    auto get = [p, r](std::atomic<int>* values) {
        return [p, r, values] { return p != nullptr ? values[r].load() : 0; };
    };
    // The setters and the menu entry use p without a test, so no row may be made without a
    // processor.
    if (p == nullptr) return rows;

    // Tavo Vivor Single plays its one channel from every note on every MIDI channel
    // and has one stereo output: only the velocity curve and chromatic mode remain.
    const bool allRows = !tavo::kSingleEdition;

    if (allRows) {
        // The default note is 36 + r: 36 for channel 0, 41 for channel 5.
        rows.push_back(std::make_unique<SetupRow>(
            "MIDI NOTE", "MIDI note that plays this channel", get(p->midiNote),
            [p, c](int v) {
                if (inRange(c)) p->midiNote[c].exchange(std::clamp(v, 0, 127));
            },
            noteText, 0, 127, 36 + r));
        // Attached through rows.back(), so this must directly follow the push of the MIDI note
        // row.
        rows.back()->menuExtras = [p, c](juce::PopupMenu& menu) {
            menu.addItem("Learn from the next note", [p, c] { p->learnChannel.exchange(c); });
        };
    }

    rows.push_back(std::make_unique<SetupRow>(
        "VELOCITY", "Velocity curve", get(p->velocityCurve),
        [p, c](int v) {
            // The store has to stay between beginEdit and endEdit, which must remain paired.
            p->beginEdit();
            if (inRange(c)) p->velocityCurve[c].exchange(std::clamp(v, 0, 5));
            p->endEdit();
        },
        velocityText, 0, 5, 0));

    rows.push_back(std::make_unique<SetupRow>(
        "CHROMATIC", "Chromatic: every note on its MIDI channel plays this sound at the note's pitch",
        get(p->chromatic),
        [p, c](int v) {
            if (inRange(c)) p->chromatic[c].exchange(v > 0 ? 1 : 0);
        },
        chromaticText, 0, 1, 0));
    if (!allRows)
        return rows;

    rows.push_back(std::make_unique<SetupRow>(
        "CHROMATIC CH", "MIDI channel for chromatic mode", get(p->chromaticChannel),
        [p, c](int v) {
            if (inRange(c)) p->chromaticChannel[c].exchange(std::clamp(v, 1, 16));
        },
        [](int v) { return juce::String(v); }, 1, 16, r + 1));

    rows.push_back(std::make_unique<SetupRow>(
        "OUTPUT", "Output: MAIN, or its own stereo output (the channel then leaves the main mix)", get(p->output),
        [p, c](int v) {
            if (inRange(c)) p->output[c].exchange(std::clamp(v, 0, 6));
        },
        outputText, 0, 6, 0));
    return rows;
}

// -1 means no learn target. With target 2, a call for channel 2 stores -1, while a call for
// channel 4 moves the target straight to 4.
void toggleLearn(PluginProcessor& p, int c) {
    const int l = p.learnChannel.load();
    p.learnChannel.store(l == c ? -1 : c);
}

juce::String toneKnobLabel(int w, int param) {
    // Per wave class the labels of parameters 17 (spectra), 19 (timbre), 18 (timbre
    // envelope) and 20 (timbre decay).
    struct Labels {
        const char* spectra;
        const char* timbre;
        const char* env;
        const char* decay;
    };
    static const Labels generic{"SPECTRA", "TIMBRE", "TIMBRE ENV", "TIMBRE DECAY"};
    static const Labels analog{"DETUNE", "FILTER", "FILTER ENV", "FILTER DECAY"};
    static const Labels pulse{"PULSE WIDTH", "FILTER", "FILTER ENV", "FILTER DECAY"};
    static const Labels ring{"MOD PITCH", "FILTER", "FILTER ENV", "FILTER DECAY"};
    static const Labels bridge{"OSC 2 PITCH", "OSC MIX", "MIX VELOCITY", "OSC 2 DECAY"};
    static const Labels fm{"FM RATIO", "FM AMOUNT", "FM ENV", "FM DECAY"};
    static const Labels spread{"SPREAD", "FM AMOUNT", "FM ENV", "FM DECAY"};
    static const Labels harmonic1{"PARTIAL PITCH", "PARTIALS", "BRIGHTNESS", "UPPER DECAY"};
    static const Labels harmonic{"STRETCH", "PARTIALS", "BRIGHTNESS", "UPPER DECAY"};
    static const Labels cymbal{"RESONANCE", "FILTER", "FILTER ENV", "FILTER DECAY"};
    static const Labels perc{"OVERTONE TUNE", "PARTIALS", "BRIGHTNESS", "UPPER DECAY"};

    // Waves that no test below catches, such as 22..34, keep these labels. Order matters: 12 is
    // tested before the range 9..14, which would otherwise label its parameter 17 "FM RATIO"
    // instead of "SPREAD".
    const Labels* l = &perc;
    if (w == 0) l = &generic;
    else if (w >= 1 && w <= 4) l = &analog;
    else if (w == 5) l = &pulse;
    else if (w == 6 || w == 7) l = &ring;
    else if (w == 8) l = &bridge;
    else if (w == 12) l = &spread;
    else if (w >= 9 && w <= 14) l = &fm;
    else if (w == 15) l = &harmonic1;
    else if (w >= 16 && w <= 21) l = &harmonic;
    else if (w == 35 || w == 36) l = &cymbal;
    else if (w == 37) l = &fm;
    switch (param) {
        case 17: return l->spectra;
        case 19: return l->timbre;
        case 18: return l->env;
        case 20: return l->decay;
        default: return {};
    }
}

juce::String attackLabel(int mode) { return mode != 0 ? "RATE" : "ATTACK"; }

}  // namespace ui::setup
