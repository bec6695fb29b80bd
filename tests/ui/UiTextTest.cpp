/*
 * Checks the wording the interface uses for parameter values: wave codes and names, short and full
 * value texts, and note names. shortValue and fullValue take a parameter index, a value and a
 * ready-made text, and hand that text back when they have no wording of their own. Wave texts are
 * also compared with the host's list, so the two cannot drift apart.
 */
#include "ui/UiText.h"

#include "plugin/HostParams.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

namespace {

// Decodes the expected text as UTF-8. JUCE's plain char constructor is meant for ASCII and would
// not read the two bytes of the dot as one character.
juce::String utf8(const char* text) {
    return juce::String(juce::CharPointer_UTF8(text));
}

TEST(UiText, WaveCodesAndNames) {
    struct Case {
        int wave;
        const char* code;
        const char* name;
    };
    // Code numbers do not follow the wave index throughout: d1 is wave 26, but d10 and d11 come
    // after the cymbals at 38 and 39. Anything outside 0..39 gets the code "?".
    const Case cases[] = {
        {0, "A1", "SINE"},
        {4, "A5", "HP SQUARE"},
        {8, "t1", "T-BRIDGE"},
        {26, "d1", "DRUM HEAD 1"},
        {37, "C3", "CYMBAL 3 (FM)"},
        {38, "d10", "DRUM HEAD 10"},
        {39, "d11", "DRUM HEAD 11"},
        {-1, "?", ""},
        {40, "?", ""},
        {1000, "?", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(uitext::waveCode(c.wave), c.code) << c.wave;
        EXPECT_EQ(uitext::waveName(c.wave), c.name) << c.wave;
    }
    // Every wave's entry is its code, one space and its name (as written there).
    const auto& entries = tavo::host::listNames(16);
    // The loop indexes all 40 entries, so a shorter list must end the test here.
    ASSERT_EQ(entries.size(), 40u);
    for (int w = 0; w < 40; ++w) {
        const juce::String entry(entries[static_cast<size_t>(w)]);
        const auto code = uitext::waveCode(w);
        EXPECT_FALSE(code.isEmpty()) << w;
        // The entry is split at its first space, so a space inside a code would move part of it
        // into the name.
        EXPECT_FALSE(code.containsChar(' ')) << w;
        EXPECT_EQ(entry.upToFirstOccurrenceOf(" ", false, false), code) << w;
        EXPECT_EQ(entry.fromFirstOccurrenceOf(" ", false, false).toUpperCase(), uitext::waveName(w))
            << w;
    }
}

TEST(UiText, ShortValues) {
    struct Case {
        int param, value;
        const char* fallback;
        const char* expected;  // UTF-8
    };
    // A fallback of "x" shows that the text is built from the value: for parameter 4, value 12 is
    // clap 12 - 3 = 9. Parameter 29 keeps the fallback as its code and has nine values to a
    // family: 12 / 9 gives family 1, pulse, and the remainder 3 gives number 4.
    const Case cases[] = {
        {4, 0, "AD", "AD"},
        {4, 1, "LFO1", "LFO 1"},
        {4, 3, "x", "LFO 3"},
        {4, 4, "CLP1", "CLAP 1"},
        {4, 12, "x", "CLAP 9"},
        {21, 0, "OFF", "OFF"},
        {21, 1, "L1", "LEVEL 1"},
        {21, 3, "L3", "LEVEL 3"},
        {21, 4, "UP", "OCTAVE UP"},
        {21, 5, "DOWN", "OCTAVE DOWN"},
        {21, 6, "6", "6"},
        {21, -1, "-1", "-1"},
        {29, 0, "N1", "N1 \xc2\xb7 NOISE 1"},
        {29, 12, "P4", "P4 \xc2\xb7 PULSE 4"},
        {29, 26, "PH9", "PH9 \xc2\xb7 PULSE HP 9"},
        {29, 35, "C9", "C9 \xc2\xb7 CHIRP 9"},
        {29, 44, "44", "44 \xc2\xb7 CHIRP 9"},  // family limited to the last
        {0, 1, "LP24", "LP24"},
        {16, 3, "A4 Square", "A4 Square"},
        {25, 120, "C3 261.6 Hz", "C3 261.6 Hz"},
        {22, 1, "LIN", "LIN"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(uitext::shortValue(c.param, c.value, c.fallback), utf8(c.expected))
            << c.param << " " << c.value;
    // The separator is the shared dot.
    EXPECT_TRUE(uitext::shortValue(29, 0, "N1").contains(ui::kDot));
}

TEST(UiText, FullValues) {
    struct Case {
        int param, value;
        const char* fallback;
        const char* expected;
    };
    // Unlike the short texts, parameter 29 is joined by a space here. Parameters 5 and 22 share
    // their words, and a negative value of parameter 4 reads as its first entry, not as the
    // fallback.
    const Case cases[] = {
        {0, 0, "LP12", "Low-pass 12 dB"},
        {0, 1, "LP24", "Low-pass 24 dB"},
        {0, 2, "BP6", "Band-pass 6 dB"},
        {0, 3, "BP12", "Band-pass 12 dB"},
        {0, 4, "HP12", "High-pass 12 dB"},
        {0, 5, "HP24", "High-pass 24 dB"},
        {0, 6, "HPHC", "High-pass 24 dB with high cut"},
        {0, 7, "7", "7"},
        {4, 0, "AD", "Attack-decay"},
        {4, -2, "-2", "Attack-decay"},
        {4, 1, "LFO1", "LFO saw down"},
        {4, 2, "LFO2", "LFO saw up"},
        {4, 3, "LFO3", "LFO triangle"},
        {4, 4, "CLP1", "Clap 1"},
        {4, 12, "CLP9", "Clap 9"},
        {5, 0, "EXP", "Exponential"},
        {5, 1, "LIN", "Linear"},
        {5, 2, "GATE", "Gate"},
        {5, 3, "3", "3"},
        {22, 0, "EXP", "Exponential"},
        {22, 2, "x", "Gate"},  // although tone_decay_type only reaches 1
        {9, 0, "DRIVE", "Drive"},
        {9, 1, "S&H", "Sample and hold"},
        {9, 2, "RING", "Ring modulator"},
        {9, 3, "3", "3"},
        {21, 0, "OFF", "Off"},
        {21, 1, "L1", "Level 1"},
        {21, 4, "UP", "Octave up"},
        {21, 5, "DOWN", "Octave down"},
        {21, 6, "6", "6"},
        {29, 0, "N1", "N1 Noise 1"},
        {29, 12, "P4", "P4 Pulse 4"},
        {29, 26, "PH9", "PH9 Pulse HP 9"},
        {29, 27, "C1", "C1 Chirp 1"},
        {16, 3, "A4 Square", "A4 Square"},
        {31, 1, "ON", "ON"},
        {1, 25, "1.94 kHz", "1.94 kHz"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(uitext::fullValue(c.param, c.value, c.fallback), c.expected)
            << c.param << " " << c.value;
}

TEST(UiText, NoteNames) {
    struct Case {
        int note;
        const char* expected;
    };
    // The octave is the note divided by 12, minus 2: 60 gives 5 - 2 = 3, so C3. Notes are limited
    // to 0..127 first, so -5 reads as C-2 and 200 as G8. Black keys are written as sharps.
    const Case cases[] = {
        {60, "C3"}, {0, "C-2"}, {13, "C#-1"}, {127, "G8"}, {36, "C1"},  {23, "B-1"},
        {24, "C0"}, {69, "A3"}, {-5, "C-2"},  {200, "G8"}, {61, "C#3"}, {70, "A#3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(uitext::noteName(c.note), c.expected) << c.note;
}

}  // namespace
