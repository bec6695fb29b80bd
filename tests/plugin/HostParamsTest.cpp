/*
 * Checks the host parameter tables and text functions directly, without building a processor. The
 * first tests pin the channel and global definitions, the next ones the names behind each choice
 * parameter, and the last ones the text shown for a value. The three areas are joined by the
 * parameter index, which picks a definition, its name list and its text format, and which differs
 * from the row position in the table. Some texts also depend on a DisplayContext holding other
 * settings of the same channel. The expected rows and texts are written out in full, so a change
 * to a table or a format has to be repeated here.
 */
#include "plugin/HostParams.h"

#include "engine/core/ParamTable.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using tavo::host::DisplayContext;
using tavo::host::displayText;

// Compares the channel definitions with the engine's parameter table, so ids, codes, maxima and
// defaults can't drift apart between the two.
TEST(HostParamDefs, ChannelTableTakesIdsRangesAndDefaultsFromTheParameterTable) {
    const auto defs = tavo::host::channelParams();
    ASSERT_EQ(defs.size(), 35u);
    EXPECT_EQ(defs[0].id, "tone_pitch");
    EXPECT_EQ(defs[0].name, "Tone Pitch");
    EXPECT_EQ(defs[0].shortName, "PITCH");
    EXPECT_EQ(defs[34].id, "solo");
    // Indices must be unique because the list and text functions identify a parameter by index
    // alone.
    std::set<int> seen;
    for (const auto& d : defs) {
        EXPECT_TRUE(seen.insert(d.index).second) << d.id;
        EXPECT_NE(d.index, 12) << "echo_bpm is never a host parameter";
        // Mute and solo use indices 100 and 101 and have no entry in the parameter table, so they
        // are left out of this comparison.
        if (d.index < tavo::kNumParams) {
            const auto& info = tavo::paramInfo(static_cast<tavo::Param>(d.index));
            EXPECT_EQ(d.id, info.name);
            EXPECT_EQ(d.code, info.hostCode);
            EXPECT_EQ(d.max, info.max);
            EXPECT_EQ(d.def, info.def);
        }
        if (d.choice) {
            // Values start at 0, so a list needs max + 1 names: a maximum of 6 goes with 7 filter
            // types.
            EXPECT_EQ(tavo::host::listNames(d.index).size(), size_t(d.max + 1)) << d.id;
        } else {
            EXPECT_TRUE(tavo::host::listNames(d.index).empty()) << d.id;
        }
    }
    EXPECT_EQ(seen.size(), 35u);
}

// One host parameter definition as listed: its row, what it is and its range.
struct DefCase {
    // Position in the table, which is also the order in which a channel's parameters reach the
    // host.
    size_t row;
    // The index selects lists and texts; row 0, for example, has index 25. The code is a separate
    // number, unique only within its table: code 1 belongs to both tone_spectra and master_level.
    int index, code;
    const char *id, *name, *shortName;
    // The largest value and the default, both as whole steps from 0, not in the displayed unit.
    int max, def;
    bool choice;
};

// N is deduced from the case array, so the size check fails when a row is added to or removed from
// the table without its case, and it does so before a row is read.
template <typename Defs, size_t N>
void expectRowsAsListed(const Defs& defs, const DefCase (&cases)[N]) {
    ASSERT_EQ(defs.size(), N);
    for (const auto& c : cases) {
        const auto& d = defs[c.row];
        EXPECT_EQ(d.index, c.index) << c.id;
        EXPECT_EQ(d.code, c.code) << c.id;
        EXPECT_EQ(d.id, c.id);
        EXPECT_EQ(d.name, c.name) << c.id;
        EXPECT_EQ(d.shortName, c.shortName) << c.id;
        EXPECT_EQ(d.max, c.max) << c.id;
        EXPECT_EQ(d.def, c.def) << c.id;
        EXPECT_EQ(d.choice, c.choice) << c.id;
    }
}

TEST(HostParamDefs, RowsAsListed) {
    // The first eight rows stand outside the code order (9, 10, 6, 20, 31, 36, 50, 60). From row 8
    // on the codes rise from 0 to 94, skipping those already used. Ids and names are separate
    // texts: "tone_timb_env" is shown as "Tone Timbre Env" and "noise_atk_mode" as "Noise Env
    // Mode". Parameters shown around a centre have their default at half the maximum, such as pan
    // with 20 of 40 or EQ gain with 24 of 48.
    const DefCase cases[] = {
        {0, 25, 9, "tone_pitch", "Tone Pitch", "PITCH", 255, 120, false},
        {1, 26, 10, "tone_bend", "Tone Bend", "BEND", 100, 50, false},
        {2, 23, 6, "tone_decay", "Tone Decay", "DECAY", 50, 25, false},
        {3, 30, 20, "mix", "Mix", "MIX", 40, 20, false},
        {4, 1, 31, "noise_filter_freq", "Noise Filter Freq", "FREQ", 50, 25, false},
        {5, 6, 36, "noise_decay", "Noise Decay", "DECAY", 50, 25, false},
        {6, 28, 50, "click_level", "Click Level", "LEVEL", 50, 0, false},
        {7, 8, 60, "dist_amount", "Dist Amount", "AMOUNT", 50, 0, false},
        {8, 16, 0, "tone_wave", "Tone Wave", "WAVE", 39, 26, true},
        {9, 17, 1, "tone_spectra", "Tone Spectra", "SPECTRA", 99, 50, false},
        {10, 19, 2, "tone_timbre", "Tone Timbre", "TIMBRE", 50, 0, false},
        {11, 18, 3, "tone_timb_env", "Tone Timbre Env", "TIMBRE ENV", 50, 25, false},
        {12, 20, 4, "tone_timb_dec", "Tone Timbre Decay", "TIMBRE DECAY", 50, 25, false},
        {13, 21, 5, "tone_punch", "Tone Punch", "PUNCH", 5, 0, true},
        {14, 22, 7, "tone_decay_type", "Tone Decay Type", "DECAY TYPE", 1, 0, true},
        {15, 24, 8, "tone_dec_lo", "Tone Dec Lo", "DEC LO", 51, 0, false},
        {16, 27, 11, "tone_bend_time", "Tone Bend Time", "BEND TIME", 50, 25, false},
        {17, 0, 30, "noise_filter_type", "Noise Filter Type", "FILTER", 6, 0, true},
        {18, 2, 32, "noise_filter_res", "Noise Filter Res", "RES", 20, 0, false},
        {19, 32, 33, "noise_filter_env", "Noise Filter Env", "FILTER ENV", 100, 50, false},
        {20, 4, 34, "noise_atk_mode", "Noise Env Mode", "MODE", 12, 0, true},
        {21, 3, 35, "noise_attack", "Noise Attack", "ATTACK", 50, 0, false},
        {22, 5, 37, "noise_decay_type", "Noise Decay Type", "DECAY TYPE", 2, 0, true},
        {23, 7, 38, "noise_dec_lo", "Noise Dec Lo", "DEC LO", 51, 0, false},
        {24, 29, 51, "click_type", "Click Type", "TYPE", 35, 0, true},
        {25, 9, 61, "dist_type", "Dist Type", "TYPE", 2, 0, true},
        {26, 11, 70, "eq_freq", "EQ Freq", "FREQ", 50, 25, false},
        {27, 10, 71, "eq_gain", "EQ Gain", "GAIN", 48, 24, false},
        {28, 13, 80, "echo_feedback", "Echo Feedback", "FEEDBACK", 29, 0, false},
        {29, 14, 81, "echo_amount", "Echo Amount", "AMOUNT", 20, 0, false},
        {30, 15, 90, "level", "Level", "LEVEL", 50, 50, false},
        {31, 33, 91, "pan", "Pan", "PAN", 40, 20, false},
        {32, 31, 92, "mute_group", "Mute Group", "MUTE GROUP", 1, 0, true},
        {33, 100, 93, "mute", "Mute", "MUTE", 1, 0, true},
        {34, 101, 94, "solo", "Solo", "SOLO", 1, 0, true},
    };
    expectRowsAsListed(tavo::host::channelParams(), cases);
}

// Host indices 102 up and codes 1 up, in this order.
TEST(HostParamDefs, GlobalTable) {
    // The tempo is stored as a step, not in BPM: the default 90 is displayed as 120 BPM, and the
    // maximum 570 as 1000 BPM.
    const DefCase globals[] = {
        {0, 102, 1, "master_level", "Master Level", "MASTER", 127, 127, false},
        {1, 103, 2, "noise_independent", "Independent Noise", "INDEPENDENT NOISE", 1, 0, true},
        {2, 104, 3, "echo_sync", "Echo Sync", "SYNC", 1, 1, true},
        {3, 105, 4, "echo_tempo", "Echo Tempo", "TEMPO", 570, 90, false},
        {4, 106, 5, "echo_division", "Echo Division", "DIVISION", 10, 2, true},
    };
    expectRowsAsListed(tavo::host::globalParams(), globals);
}

TEST(HostParamLists, SizesAndEnds) {
    using tavo::host::listNames;
    // Index 12 has no list, while -1 and 107 lie just outside the indices in use; all three give
    // an empty list instead of failing.
    EXPECT_TRUE(listNames(12).empty());
    EXPECT_TRUE(listNames(-1).empty());
    EXPECT_TRUE(listNames(107).empty());
    // The size is asserted first because the lines below read from the end and from fixed
    // positions.
    ASSERT_EQ(listNames(4).size(), 13u);
    EXPECT_EQ(listNames(4).back(), "CLP9");
    // AD and the three LFO entries take positions 0 to 3, so the CLP names start at 4 and CLP9
    // lands on 12.
    EXPECT_EQ(listNames(4)[4], "CLP1");
    ASSERT_EQ(listNames(29).size(), 36u);
    EXPECT_EQ(listNames(29).front(), "N1");
    // Four groups of nine: N from 0, P from 9, PH from 18 and C from 27.
    EXPECT_EQ(listNames(29)[18], "PH1");
    EXPECT_EQ(listNames(29).back(), "C9");
    ASSERT_EQ(listNames(16).size(), 40u);
    EXPECT_EQ(listNames(16)[37], "C3 Cymbal 3 (FM)");
    EXPECT_EQ(listNames(106).size(), 11u);
    EXPECT_EQ(listNames(106)[2], "1/4");
    EXPECT_EQ(listNames(0).back(), "HPHC");
    EXPECT_EQ(listNames(101), listNames(31));
}

// Every choice list in full, by the index of its parameter(s).
TEST(HostParamLists, EveryListInFull) {
    using tavo::host::listNames;
    // The position of a name is the parameter value it stands for, so inserting or reordering
    // entries would change what stored values mean.
    const std::vector<std::pair<int, std::vector<std::string>>> lists = {
        {0, {"LP12", "LP24", "BP6", "BP12", "HP12", "HP24", "HPHC"}},
        {4, {"AD", "LFO1", "LFO2", "LFO3", "CLP1", "CLP2", "CLP3", "CLP4", "CLP5", "CLP6", "CLP7",
             "CLP8", "CLP9"}},
        {5, {"EXP", "LIN", "GATE"}},
        {9, {"DRIVE", "S&H", "RING"}},
        {16, {"A1 Sine", "A2 Triangle", "A3 Saw", "A4 Square", "A5 HP square", "A6 Pulse", "r1 Ring 1",
             "r2 Ring 2", "t1 T-bridge", "F1 FM 1", "F2 FM 2", "F3 FM 3", "F4 FM 4", "F5 FM 5", "F6 FM 6",
             "H1 Harmonic 1", "H2 Harmonic 2", "H3 Harmonic 3", "H4 Harmonic 4", "H5 Harmonic 5",
             "H6 Harmonic 6", "H7 Harmonic 7", "P1 Tuned perc 1", "P2 Tuned perc 2", "P3 Tuned perc 3",
             "P4 Tuned perc 4", "d1 Drum head 1", "d2 Drum head 2", "d3 Drum head 3", "d4 Drum head 4",
             "d5 Drum head 5", "d6 Drum head 6", "d7 Drum head 7", "d8 Drum head 8", "d9 Drum head 9",
             "C1 Cymbal 1", "C2 Cymbal 2", "C3 Cymbal 3 (FM)", "d10 Drum head 10", "d11 Drum head 11"}},
        {21, {"OFF", "L1", "L2", "L3", "UP", "DOWN"}},
        {22, {"EXP", "LIN"}},
        {29, {"N1", "N2", "N3", "N4", "N5", "N6", "N7", "N8", "N9", "P1", "P2", "P3", "P4", "P5",
             "P6", "P7", "P8", "P9", "PH1", "PH2", "PH3", "PH4", "PH5", "PH6", "PH7", "PH8", "PH9",
             "C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8", "C9"}},
    };
    for (const auto& [index, texts] : lists) EXPECT_EQ(listNames(index), texts) << "index " << index;
    const std::vector<std::string> offOn{"OFF", "ON"};
    // These five switches share one pair of texts, with 0 as OFF and 1 as ON.
    for (int index : {31, 100, 101, 103, 104}) EXPECT_EQ(listNames(index), offOn) << "index " << index;
    const std::vector<std::string> division{"1/2", "1/4 D", "1/4", "1/4 T", "1/8 D", "1/8",
                                            "1/8 T", "1/16 D", "1/16", "1/16 T", "1/32"};
    EXPECT_EQ(listNames(106), division);
    // The remaining indices show numbers or units and have no list. 34 and 99 are the two ends of
    // the unused gap between the channel indices 33 and 100.
    for (int index : {1, 2, 3, 6, 7, 8, 10, 11, 12, 13, 14, 15, 17, 18, 19, 20, 23, 24, 25, 26, 27,
                      28, 30, 32, 33, 34, 99, 102, 105})
        EXPECT_TRUE(listNames(index).empty()) << "index " << index;
}

struct TextCase {
    int index;
    int value;
    // In the order written: the filter type, which shifts the frequencies of index 1; the noise
    // envelope mode, which turns index 3 from a time into a rate; and the distortion type, which
    // adds a frequency to index 8.
    DisplayContext ctx;
    const char* text;
};

// Used for rows whose text doesn't depend on the context; the cases for indices 1, 3 and 8 spell
// theirs out.
constexpr DisplayContext kPlain{};

TEST(HostParamText, ValueTexts) {
    // Pitch counts half semitones: 138 / 2 = 69 is A3 at 440 Hz, and an odd value adds 50 cents.
    // Tempo is 30 + v up to 470, then rises by 2 BPM up to 520, by 5 up to 540 and by 10 up to
    // 570, so 471 is 502 BPM. Level 25 of 50 gives 40 * log10(0.5) = -12.04, shown as -12.0 dB.
    // Mix holds one side at 20 while the other falls. A value past the end of a name list is shown
    // as its number.
    const TextCase cases[] = {
        {16, 26, kPlain, "d1 Drum head 1"},
        {16, 40, kPlain, "40"},
        {16, -1, kPlain, "-1"},
        {1, 0, {0, 0, 0}, "50.0 Hz"},
        {1, 1, {0, 0, 0}, "72.9 Hz"},
        {1, 25, {0, 0, 0}, "1.94 kHz"},
        {1, 49, {0, 0, 0}, "15.7 kHz"},
        {1, 50, {0, 0, 0}, "17.1 kHz"},
        {1, 0, {1, 0, 0}, "72.9 Hz"},
        {1, 50, {5, 0, 0}, "14.5 kHz"},
        {2, 0, kPlain, "0 (Q 0.50)"},
        {2, 1, kPlain, "1 (Q 0.52)"},
        {2, 20, kPlain, "20 (Q 4.57)"},
        {3, 0, {0, 0, 0}, "0.12 ms"},
        {3, 1, {0, 0, 0}, "2.2 ms"},
        {3, 50, {0, 0, 0}, "2.00 s"},
        {3, 0, {0, 3, 0}, "15.0 Hz"},
        {3, 50, {0, 12, 0}, "200 Hz"},
        {23, 0, kPlain, "2.0 ms"},
        {23, 25, kPlain, "500 ms"},
        {23, 50, kPlain, "8.00 s"},
        {24, 0, kPlain, "OFF"},
        {24, 1, kPlain, "2.0 ms"},
        {7, 0, kPlain, "OFF"},
        {27, 0, kPlain, "1.6 ms"},
        {27, 25, kPlain, "50 ms"},
        {27, 50, kPlain, "2.90 s"},
        {11, 0, kPlain, "49.4 Hz"},
        {11, 25, kPlain, "1.36 kHz"},
        {11, 50, kPlain, "11.9 kHz"},
        {25, 0, kPlain, "C-2 8.2 Hz"},
        {25, 120, kPlain, "C3 261.6 Hz"},
        {25, 121, kPlain, "C3+50c 269.3 Hz"},
        {25, 138, kPlain, "A3 440.0 Hz"},
        {25, 255, kPlain, "G8+50c 12.9 kHz"},
        {105, 0, kPlain, "30 BPM"},
        {105, 90, kPlain, "120 BPM"},
        {105, 470, kPlain, "500 BPM"},
        {105, 471, kPlain, "502 BPM"},
        {105, 520, kPlain, "600 BPM"},
        {105, 521, kPlain, "605 BPM"},
        {105, 540, kPlain, "700 BPM"},
        {105, 541, kPlain, "710 BPM"},
        {105, 570, kPlain, "1000 BPM"},
        {15, 50, kPlain, "50 (0.0 dB)"},
        {15, 25, kPlain, "25 (-12.0 dB)"},
        {15, 0, kPlain, "OFF"},
        {102, 127, kPlain, "127 (0.0 dB)"},
        {30, 0, kPlain, "T 0 / N 20"},
        {30, 20, kPlain, "T 20 / N 20"},
        {30, 40, kPlain, "T 20 / N 0"},
        {33, 0, kPlain, "L20"},
        {33, 20, kPlain, "C"},
        {33, 40, kPlain, "R20"},
        {10, 0, kPlain, "-24 dB"},
        {10, 24, kPlain, "0 dB"},
        {10, 27, kPlain, "+3 dB"},
        {10, 48, kPlain, "+24 dB"},
        {13, 20, kPlain, "20"},
        {13, 21, kPlain, "REP 1"},
        {26, 0, kPlain, "-50"},
        {26, 50, kPlain, "0"},
        {26, 100, kPlain, "+50"},
        {32, 51, kPlain, "+1"},
        {14, 0, kPlain, "OFF"},
        {28, 7, kPlain, "7"},
        {17, 42, kPlain, "42"},
        {12, 90, kPlain, "90"},
        {106, 2, kPlain, "1/4"},
        {104, 1, kPlain, "ON"},
        {8, 0, {0, 0, 0}, "OFF"},
        {8, 0, {0, 0, 1}, "OFF"},
        {8, 0, {0, 0, 2}, "OFF"},
        {8, 10, {0, 0, 0}, "10"},
        {8, 50, {0, 0, 1}, "50 (155 Hz)"},
        {8, 49, {0, 0, 1}, "49 (163 Hz)"},
        {8, 50, {0, 0, 2}, "50 (2.09 kHz)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(displayText(c.index, c.value, c.ctx), c.text)
            << "index " << c.index << " value " << c.value;
}

// An unknown type uses the nearest end of the range, 0 or 6. Exact equality is fair because both
// calls must end up computing the same thing.
TEST(HostParamText, FilterTypeOutsideItsRangeIsClamped) {
    EXPECT_EQ(tavo::host::filterCutoffHz(9, 30), tavo::host::filterCutoffHz(6, 30));
    EXPECT_EQ(tavo::host::filterCutoffHz(-3, 30), tavo::host::filterCutoffHz(0, 30));
    EXPECT_DOUBLE_EQ(tavo::host::filterCutoffHz(0, 0), 50.0);
    EXPECT_DOUBLE_EQ(tavo::host::filterCutoffHz(0, 50), 17100.0);
}

// Values far outside the ranges must still produce some text; which text is left open here. The
// distortion type is 1, so index 8 takes the path that works out a frequency.
TEST(HostParamText, AnyValueGivesAText) {
    for (int index : {1, 2, 3, 6, 7, 8, 10, 11, 13, 15, 25, 26, 27, 30, 33, 102, 105})
        for (int v : {-1000, -25, -1, 0, 1, 999, 100000})
            EXPECT_FALSE(displayText(index, v, {0, 0, 1}).empty()) << index << " " << v;
}

// Texts of values at the ends of the int range: the differences the texts show
// (v - 24, 20 - v, ...) are taken without overflow.
TEST(HostParamText, ExtremeValuesGiveTheirExactTexts) {
    constexpr int lo = std::numeric_limits<int>::min();
    constexpr int hi = std::numeric_limits<int>::max();
    struct Case {
        int index, value;
        const char* text;
    };
    // For index 10, -2147483648 - 24 = -2147483672 doesn't fit an int, so the difference has to be
    // taken in a wider type. The same holds for index 33, where 20 - (-2147483648) = 2147483668.
    // In the mix, the side that isn't held at 20 keeps its exact value: 40 - 2147483647 =
    // -2147483607.
    const Case cases[] = {
        {10, lo, "-2147483672 dB"},        {10, hi, "+2147483623 dB"},
        {26, lo, "-2147483698"},           {32, hi, "+2147483597"},
        {33, lo, "L2147483668"},           {33, hi, "R2147483627"},
        {30, lo, "T -2147483648 / N 20"},  {30, hi, "T 20 / N -2147483607"},
        {13, hi, "REP 2147483627"},        {7, lo, "-33.39 ms"},
        {24, lo, "-33.39 ms"},             {14, lo, "-2147483648"},
        {16, lo, "-2147483648"},           {16, hi, "2147483647"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(displayText(c.index, c.value, {0, 0, 0}), c.text) << "index " << c.index << " value " << c.value;
}

TEST(HostParamText, TimesAndFrequencies) {
    using tavo::host::formatHz;
    using tavo::host::formatTime;
    // Times are given in seconds. Decimals shrink as the number grows: two below 1 ms, one at 5
    // ms, none at 500 ms, then two again once the unit becomes seconds.
    EXPECT_EQ(formatTime(0.0005), "0.50 ms");
    EXPECT_EQ(formatTime(0.005), "5.0 ms");
    EXPECT_EQ(formatTime(0.5), "500 ms");
    EXPECT_EQ(formatTime(1.0), "1.00 s");
    // 99.94 is still below 100 and keeps one decimal, while 100 has none. The unit changes at
    // exactly 1000, with two decimals there and one from 10 kHz.
    EXPECT_EQ(formatHz(99.94), "99.9 Hz");
    EXPECT_EQ(formatHz(100), "100 Hz");
    EXPECT_EQ(formatHz(1000), "1.00 kHz");
    EXPECT_EQ(formatHz(10000), "10.0 kHz");
}

}  // namespace
