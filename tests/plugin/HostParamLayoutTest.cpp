/*
 * Builds real processors and checks the parameters a host sees: their order, ids, ranges, defaults
 * and names, and the conversion between values and text. The expected definitions come from the
 * tables in tavo::host, laid out as 5 global rows followed by 35 rows for each of 6 channels. The
 * two helpers take and return whole parameter values and go through JUCE's 0 to 1 scale, so the
 * cases read as plain numbers. Each test builds its own processor, so a value set in one test
 * can't leak into the next.
 */
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using tavo::test::param;
using tavo::test::setValue;

// The parser answers on the 0 to 1 scale, so the result is scaled back to the range and rounded,
// which absorbs float error before integers are compared.
int valueOf(juce::RangedAudioParameter* p, const juce::String& text) {
    return juce::roundToInt(p->convertFrom0to1(p->getValueForText(text)));
}

juce::String textOf(juce::RangedAudioParameter* p, int value) {
    return p->getText(p->convertTo0to1(static_cast<float>(value)), 1024);
}

TEST(HostParamLayout, OrderAndIds) {
    PluginProcessor p;
    const auto& all = p.getParameters();
    // 5 global parameters plus 6 * 35 channel parameters. A wrong count stops the test here,
    // before fixed positions up to 214 are read.
    ASSERT_EQ(all.size(), 215);
    auto idAt = [&](int i) { return dynamic_cast<juce::RangedAudioParameter*>(all[i])->getParameterID(); };
    EXPECT_EQ(idAt(0), "master_level");
    EXPECT_EQ(idAt(4), "echo_division");
    EXPECT_EQ(idAt(5), "c1_tone_pitch");
    EXPECT_EQ(idAt(39), "c1_solo");
    EXPECT_EQ(idAt(40), "c2_tone_pitch");
    EXPECT_EQ(idAt(214), "c6_solo");
    std::set<juce::String> ids;
    for (int i = 0; i < all.size(); ++i) {
        EXPECT_FALSE(idAt(i).contains("echo_bpm"));
        EXPECT_TRUE(ids.insert(idAt(i)).second) << idAt(i);
    }
    // The row table follows the host order.
    ASSERT_EQ(p.hostParams.size(), 215u);
    for (int i = 0; i < all.size(); ++i) EXPECT_EQ(p.hostParams[size_t(i)].parameter, all[i]);
}

TEST(HostParamLayout, EveryParameterTakesItsDefinition) {
    PluginProcessor p;
    const auto globals = tavo::host::globalParams();
    const auto channels = tavo::host::channelParams();
    for (size_t i = 0; i < p.hostParams.size(); ++i) {
        const auto& row = p.hostParams[i];
        // Row 40 gives (40 - 5) % 35 = 0 and (40 - 5) / 35 = 1: the first definition of channel 1,
        // whose id starts with "c2_". Channels count from 0 in the rows, and -1 marks a global
        // one.
        const bool global = i < globals.size();
        const auto& def = global ? globals[i] : channels[(i - globals.size()) % channels.size()];
        const int channel = global ? -1 : int((i - globals.size()) / channels.size());
        EXPECT_EQ(row.channel, channel);
        EXPECT_EQ(row.index, def.index);
        EXPECT_EQ(row.parameter->getParameterID(), PluginProcessor::paramId(channel, def));
        const auto& range = row.parameter->getNormalisableRange();
        EXPECT_EQ(range.start, 0.0f);
        EXPECT_EQ(range.end, float(def.max)) << def.id;
        EXPECT_EQ(juce::roundToInt(row.parameter->convertFrom0to1(row.parameter->getDefaultValue())), def.def)
            << def.id;
        // The atomic holds the plain value, not the normalised one.
        EXPECT_EQ(row.value->load(), float(def.def));
        EXPECT_EQ(dynamic_cast<juce::AudioParameterChoice*>(row.parameter) != nullptr, def.choice) << def.id;
        EXPECT_TRUE(row.parameter->isAutomatable());
        EXPECT_TRUE(row.parameter->getLabel().isEmpty());
    }
}

TEST(HostParamLayout, NamesAndChoices) {
    PluginProcessor p;
    auto* mix = param(p, "c3_mix");
    EXPECT_EQ(mix->getName(1024), "3 Mix");
    EXPECT_EQ(mix->getNormalisableRange().end, 40.0f);
    EXPECT_EQ(juce::roundToInt(mix->convertFrom0to1(mix->getDefaultValue())), 20);
    EXPECT_EQ(param(p, "master_level")->getName(1024), "Master Level");
    EXPECT_EQ(param(p, "c6_solo")->getName(1024), "6 Solo");

    auto* division = dynamic_cast<juce::AudioParameterChoice*>(param(p, "echo_division"));
    ASSERT_NE(division, nullptr);
    EXPECT_EQ(division->choices.size(), 11);
    EXPECT_EQ(division->getIndex(), 2);
    EXPECT_EQ(division->getCurrentValueAsText(), "1/4");

    auto* freq = param(p, "c4_noise_filter_freq");
    EXPECT_EQ(freq->getName(1024), "4 Noise Filter Freq");
    // The full name needs 19 characters, so a limit of 8 selects the short name; a limit below
    // that name's length cuts it.
    EXPECT_EQ(freq->getName(8), "FREQ");
    EXPECT_EQ(freq->getName(2), "FR");
    EXPECT_EQ(param(p, "c1_tone_pitch")->getName(8), "PITCH");
    EXPECT_EQ(param(p, "c2_tone_wave")->getName(4), "WAVE");
}

TEST(HostParamLayout, TextToValue) {
    PluginProcessor p;
    struct Case {
        const char* id;
        const char* text;
        int value;
    };
    // Text is matched to what the parameter displays, ignoring case: "+3 dB" is 24 + 3 = 27 and
    // "l5" is 20 - 5 = 15. Tempo "120" finds the value showing 120 BPM, which is 90, while 501
    // lies between the 500 and 502 BPM steps and is taken as the value itself. Numbers past the
    // range are limited, and "abc" gives 0.
    const Case cases[] = {
        {"c1_eq_gain", "+3 dB", 27},      {"c1_eq_gain", "3 dB", 27},
        {"c1_eq_gain", "0", 24},          {"c1_tone_decay", "500 ms", 25},
        {"c1_tone_decay", "500ms", 25},   {"echo_tempo", "120", 90},
        {"echo_tempo", "501", 501},       {"c2_tone_spectra", "abc", 0},
        {"c2_tone_spectra", "100", 99},   {"c2_tone_spectra", "-5", 0},
        {"c2_tone_spectra", " 42 ", 42},  {"c5_pan", "l5", 15},
        {"c5_pan", "C", 20},              {"c5_pan", "R20", 40},
        {"c1_tone_bend", "10", 60},       {"c1_tone_pitch", "C3", 120},
        {"c1_tone_pitch", "a3 440.0 hz", 138}, {"master_level", "OFF", 0},
        {"c3_level", "25 (-12.0 dB)", 25}, {"c3_echo_feedback", "rep 3", 23},
    };
    for (const auto& c : cases) EXPECT_EQ(valueOf(param(p, c.id), c.text), c.value) << c.id << " '" << c.text << "'";
}

TEST(HostParamLayout, ValueTextsRoundTrip) {
    PluginProcessor p;
    EXPECT_EQ(textOf(param(p, "c1_tone_pitch"), 121), "C3+50c 269.3 Hz");
    EXPECT_EQ(textOf(param(p, "echo_tempo"), 90), "120 BPM");
    EXPECT_EQ(textOf(param(p, "c1_tone_wave"), 26), "d1 Drum head 1");
    EXPECT_EQ(valueOf(param(p, "c1_tone_wave"), "d1 Drum head 1"), 26);
    // Every integer value's own text reads back as that value, or as the first
    // value that shows the same text.
    for (const auto& row : p.hostParams) {
        // Channels after the first repeat the same definitions, so the globals and channel 0 are
        // enough.
        if (row.channel > 0) continue;
        const int max = juce::roundToInt(row.parameter->getNormalisableRange().end);
        for (int v = 0; v <= max; ++v) {
            const int back = valueOf(row.parameter, textOf(row.parameter, v));
            // Comparing texts instead of values allows two values to share a text; the bound below
            // then requires the lowest of them.
            EXPECT_EQ(textOf(row.parameter, back), textOf(row.parameter, v))
                << row.parameter->getParameterID() << " " << v;
            EXPECT_LE(back, v);
        }
    }
}

TEST(HostParamLayout, TextsFollowTheirChannelsContext) {
    PluginProcessor p;
    auto* freq2 = param(p, "c2_noise_filter_freq");
    auto* freq1 = param(p, "c1_noise_filter_freq");
    EXPECT_EQ(textOf(freq2, 0), "50.0 Hz");
    setValue(p, "c2_noise_filter_type", 1);
    EXPECT_EQ(textOf(freq2, 0), "72.9 Hz");
    EXPECT_EQ(textOf(freq1, 0), "50.0 Hz");
    // Parsing follows the channel's filter type too: with type 0 the text "72.9 Hz" would mean
    // value 1.
    EXPECT_EQ(valueOf(freq2, "72.9 Hz"), 0);

    setValue(p, "c3_noise_atk_mode", 2);
    EXPECT_EQ(textOf(param(p, "c3_noise_attack"), 0), "15.0 Hz");
    EXPECT_EQ(textOf(param(p, "c4_noise_attack"), 0), "0.12 ms");
    setValue(p, "c5_dist_type", 1);
    EXPECT_EQ(textOf(param(p, "c5_dist_amount"), 50), "50 (155 Hz)");

    // The master text has no channel context, so changing the filter type of all six channels must
    // leave it alone.
    const juce::String master = textOf(param(p, "master_level"), 64);
    for (int c = 1; c <= 6; ++c) setValue(p, "c" + juce::String(c) + "_noise_filter_type", 5);
    EXPECT_EQ(textOf(param(p, "master_level"), 64), master);
}

}  // namespace
