/*
 * Describes the channel and global parameters to a host and turns their integer values into
 * display text. The channel definitions are assembled once from a local name table and the
 * engine's parameter table, while the global ones are compile-time constants. displayText first
 * asks listNames for a list of value names and falls back to a per-parameter formula when that
 * list is empty. Some formulas depend on other settings, which the caller passes in a
 * DisplayContext. The lists and channel definitions are function-local statics, built on first use
 * and only read afterwards.
 */
#include "plugin/HostParams.h"

#include "engine/core/EngineConstants.h"
#include "engine/core/FixedPoint.h"
#include "engine/core/ParamTable.h"
#include "engine/core/Tables.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>

namespace tavo::host {
namespace {

// The host index of a sound parameter.
constexpr int idx(Param p) {
    // Being constexpr, the result can serve as a case label and inside the constexpr row table.
    return static_cast<int>(p);
}

// Half the engine rate: the envelopes count time in two-frame ticks.

struct Texts {
    std::string_view name;
    // Not unique: "DECAY" and "LEVEL" recur across rows, so it cannot identify a parameter.
    std::string_view shortName;
    // True for exactly those parameters to which listNames gives a list; the two must change
    // together.
    bool choice;
};

// Names of the per-channel rows; id, code, max and def come from the parameter table.
struct ChannelRow {
    int index;
    Texts texts;
};

// The array size is fixed, so a surplus row fails to compile, but a forgotten one leaves a zeroed
// row with index 0 and empty names.
constexpr std::array<ChannelRow, kNumChannelParams> kChannelRows = {{
    {idx(Param::tone_pitch), {"Tone Pitch", "PITCH", false}},
    {idx(Param::tone_bend), {"Tone Bend", "BEND", false}},
    {idx(Param::tone_decay), {"Tone Decay", "DECAY", false}},
    {idx(Param::mix), {"Mix", "MIX", false}},
    {idx(Param::noise_filter_freq), {"Noise Filter Freq", "FREQ", false}},
    {idx(Param::noise_decay), {"Noise Decay", "DECAY", false}},
    {idx(Param::click_level), {"Click Level", "LEVEL", false}},
    {idx(Param::dist_amount), {"Dist Amount", "AMOUNT", false}},
    {idx(Param::tone_wave), {"Tone Wave", "WAVE", true}},
    {idx(Param::tone_spectra), {"Tone Spectra", "SPECTRA", false}},
    {idx(Param::tone_timbre), {"Tone Timbre", "TIMBRE", false}},
    {idx(Param::tone_timb_env), {"Tone Timbre Env", "TIMBRE ENV", false}},
    {idx(Param::tone_timb_dec), {"Tone Timbre Decay", "TIMBRE DECAY", false}},
    {idx(Param::tone_punch), {"Tone Punch", "PUNCH", true}},
    {idx(Param::tone_decay_type), {"Tone Decay Type", "DECAY TYPE", true}},
    {idx(Param::tone_dec_lo), {"Tone Dec Lo", "DEC LO", false}},
    {idx(Param::tone_bend_time), {"Tone Bend Time", "BEND TIME", false}},
    {idx(Param::noise_filter_type), {"Noise Filter Type", "FILTER", true}},
    {idx(Param::noise_filter_res), {"Noise Filter Res", "RES", false}},
    {idx(Param::noise_filter_env), {"Noise Filter Env", "FILTER ENV", false}},
    {idx(Param::noise_atk_mode), {"Noise Env Mode", "MODE", true}},
    {idx(Param::noise_attack), {"Noise Attack", "ATTACK", false}},
    {idx(Param::noise_decay_type), {"Noise Decay Type", "DECAY TYPE", true}},
    {idx(Param::noise_dec_lo), {"Noise Dec Lo", "DEC LO", false}},
    {idx(Param::click_type), {"Click Type", "TYPE", true}},
    {idx(Param::dist_type), {"Dist Type", "TYPE", true}},
    {idx(Param::eq_freq), {"EQ Freq", "FREQ", false}},
    {idx(Param::eq_gain), {"EQ Gain", "GAIN", false}},
    {idx(Param::echo_feedback), {"Echo Feedback", "FEEDBACK", false}},
    {idx(Param::echo_amount), {"Echo Amount", "AMOUNT", false}},
    {idx(Param::level), {"Level", "LEVEL", false}},
    {idx(Param::pan), {"Pan", "PAN", false}},
    {idx(Param::mute_group), {"Mute Group", "MUTE GROUP", true}},
    {kMute, {"Mute", "MUTE", true}},
    {kSolo, {"Solo", "SOLO", true}},
}};

// Maxima are raw steps, not units: tempo runs 0..570 with default 90, which tempoText shows as 120
// BPM. For a choice the maximum is the list size less one, as with the eleven divisions and 10.
constexpr std::array<ParamDef, kNumGlobalParams> kGlobalDefs = {{
    {kMasterLevel, 1, "master_level", "Master Level", "MASTER", 127, 127, false},
    {kNoiseIndependent, 2, "noise_independent", "Independent Noise", "INDEPENDENT NOISE", 1, 0, true},
    {kEchoSync, 3, "echo_sync", "Echo Sync", "SYNC", 1, 1, true},
    {kEchoTempo, 4, "echo_tempo", "Echo Tempo", "TEMPO", 570, 90, false},
    {kEchoDivision, 5, "echo_division", "Echo Division", "DIVISION", 10, 2, true},
}};

std::array<ParamDef, kNumChannelParams> buildChannelDefs() {
    std::array<ParamDef, kNumChannelParams> defs{};
    for (size_t i = 0; i < kChannelRows.size(); ++i) {
        const ChannelRow& row = kChannelRows[i];
        ParamDef d{};
        d.index = row.index;
        d.name = row.texts.name;
        d.shortName = row.texts.shortName;
        d.choice = row.texts.choice;
        // Mute and solo have indices outside the Param range, so paramInfo is asked only below
        // kNumParams and the other branch supplies their fields by hand.
        if (row.index < kNumParams) {
            const ParamInfo& info = paramInfo(static_cast<Param>(row.index));
            d.code = info.hostCode;
            d.id = info.name;
            d.max = info.max;
            d.def = info.def;
        } else {
            d.code = row.index == kMute ? 93 : 94;
            d.id = row.index == kMute ? "mute" : "solo";
            d.max = 1;
            d.def = 0;
        }
        defs[i] = d;
    }
    return defs;
}

using List = std::vector<std::string>;

// Counts from 1, so numbered("N", 9) gives N1 to N9.
List numbered(const std::string& prefix, int count) {
    List out;
    for (int i = 1; i <= count; ++i) out.push_back(prefix + std::to_string(i));
    return out;
}

List concat(std::initializer_list<List> lists) {
    List out;
    for (const List& l : lists) out.insert(out.end(), l.begin(), l.end());
    return out;
}

// A name's position is the parameter value it stands for, so reordering or inserting changes what
// existing values show. That is why d10 and d11 (38 and 39) follow the cymbals (35 to 37) instead
// of d9.
struct Lists {
    List filter{"LP12", "LP24", "BP6", "BP12", "HP12", "HP24", "HPHC"};
    // Four plain modes come first, so CLP1 is value 4 and CLP9 is value 12.
    List mode = concat({{"AD", "LFO1", "LFO2", "LFO3"}, numbered("CLP", 9)});
    List noiseDecayType{"EXP", "LIN", "GATE"};
    // distText relies on this order: its type 1 is S&H and its type 2 is RING.
    List dist{"DRIVE", "S&H", "RING"};
    List waves{"A1 Sine", "A2 Triangle", "A3 Saw", "A4 Square", "A5 HP square", "A6 Pulse",
               "r1 Ring 1", "r2 Ring 2", "t1 T-bridge", "F1 FM 1", "F2 FM 2", "F3 FM 3",
               "F4 FM 4", "F5 FM 5", "F6 FM 6", "H1 Harmonic 1", "H2 Harmonic 2",
               "H3 Harmonic 3", "H4 Harmonic 4", "H5 Harmonic 5", "H6 Harmonic 6",
               "H7 Harmonic 7", "P1 Tuned perc 1", "P2 Tuned perc 2", "P3 Tuned perc 3",
               "P4 Tuned perc 4", "d1 Drum head 1", "d2 Drum head 2", "d3 Drum head 3",
               "d4 Drum head 4", "d5 Drum head 5", "d6 Drum head 6", "d7 Drum head 7",
               "d8 Drum head 8", "d9 Drum head 9", "C1 Cymbal 1", "C2 Cymbal 2",
               "C3 Cymbal 3 (FM)", "d10 Drum head 10", "d11 Drum head 11"};
    List punch{"OFF", "L1", "L2", "L3", "UP", "DOWN"};
    List toneDecayType{"EXP", "LIN"};
    List click = concat({numbered("N", 9), numbered("P", 9), numbered("PH", 9), numbered("C", 9)});
    List offOn{"OFF", "ON"};
    List division{"1/2", "1/4 D", "1/4", "1/4 T", "1/8 D", "1/8", "1/8 T", "1/16 D", "1/16",
                  "1/16 T", "1/32"};
    // Stays empty; listNames returns it to say that a parameter has no names.
    List none;
};

// Built at the first call and kept until the program ends, so references into it stay valid for
// callers.
const Lists& lists() {
    static const Lists l;
    return l;
}

// The format must consume exactly one double. snprintf cuts longer output to the buffer and still
// terminates it.
std::string printf1(const char* format, double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, v);
    return buffer;
}

// Differences such as v - 24 are taken in 64 bits, so that no value of v can
// overflow: every value gives a text.
std::string decimal(int64_t v) { return std::to_string(v); }

std::string signedNumber(int64_t v) { return v >= 1 ? "+" + decimal(v) : decimal(v); }

// Gain goes with the square of the value, hence 40 log10 and not 20: 25 of 50 shows as -12.0 dB.
// Zero is taken out first because its logarithm is minus infinity.
std::string levelText(int v, int full) {
    if (v == 0) return "OFF";
    return decimal(v) + " (" + printf1("%.1f dB", 40.0 * std::log10(double(v) / full)) + ")";
}

// The exponential curve gives a count of ticks, which kTickRate turns into seconds; at v = 0 only
// the offset of 38.0859375 ticks is left.
std::string decayText(int64_t v) {
    return formatTime(((std::pow(1.1146037952, v) - 1.0) * 673.91886 + 38.0859375) / kTickRate);
}

// Values are quarter tones, two per semitone and 24 per octave. For example, 138 is note 69: 69 %
// 12 = 9 gives A, 138 / 24 - 2 gives 3, and the text reads "A3 440.0 Hz".
std::string pitchText(int v) {
    static constexpr const char* kNames[12] = {"C", "C#", "D", "D#", "E", "F",
                                               "F#", "G", "G#", "A", "A#", "B"};
    const int note = v / 2;
    // A positive remainder, so that a value below 0 still names a note.
    const int position = ((note % 12) + 12) % 12;
    std::string text = std::string(kNames[position]) + decimal(v / 24 - 2);
    if (v % 2 != 0) text += "+50c";
    const double f = 440.0 * std::pow(2.0, (v / 2.0 - 69.0) / 12.0);
    return text + " " + (f < 1000.0 ? printf1("%.1f Hz", f) : formatHz(f));
}

// The damping word falls linearly to 0 at 20 and stays there, so the highest Q shown is 32768 /
// 7168 = 4.57.
std::string resonanceText(int v) {
    uint32_t x;
    if (v <= 0)
        x = 1912544256u;
    else if (v <= 20)
        x = static_cast<uint32_t>(20 - v) * 95606784u;
    else
        x = 0;
    const int64_t r = fx::reduce16(static_cast<int64_t>(x));
    return decimal(v) + " (Q " + printf1("%.2f", 32768.0 / (7168.0 + 2.0 * double(r))) + ")";
}

// In mode 0 the value is an attack time, in the other modes a frequency starting at 15 Hz. The
// time for 0 is a separate constant, since the curve would give 4.76 ticks there.
std::string attackText(int v, int mode) {
    if (mode != 0) return formatHz((std::pow(1.05, v) - 1.0) * 185.0 / 10.4673997857537 + 15.0);
    const double f = v == 0 ? 2.1899414063789653
                            : (std::pow(1.096478190142, v) - 1.0) * 384.65847 + 4.7607421875;
    return formatTime(f / kTickRate);
}

std::string distText(int v, int type) {
    if (v <= 0) return "OFF";
    if (type != 1 && type != 2) return decimal(v);
    // Keeps the table index at 50 or below; the early return has already removed values under 1.
    // The text still shows the unclamped value.
    const int n = std::min(v, 50);
    const int word = type == 1 ? Tables::kSampleHoldInc : Tables::kRingModInc;
    // A phase step per frame in 1/65536 cycle, hence the conversion to Hz by kEngineRate / 65536.
    const double inc = Tables::get()->W[word + n];
    return decimal(v) + " (" + formatHz(inc * kEngineRate / 65536.0) + ")";
}

// Shows the time constant of a quantity that loses n / 65536 of itself every 32 frames. n is
// rounded to a whole word first, so the time reflects the quantised factor: v = 0 gives n = 26531,
// about 62 frames.
std::string bendTimeText(int v) {
    const double n = std::nearbyint(std::pow(0.831761, v) * 24876.17 + (1654.93 - 32.771 * v));
    return formatTime(-32.0 / (std::log(1.0 - n / 65536.0) * kEngineRate));
}

// Steps widen with tempo: 1 BPM up to 500, 2 up to 600, 5 up to 700, then 10. The segments join
// without gaps: 470 gives 500 and 471 gives 502.
std::string tempoText(int v) {
    double bpm;
    if (v <= 470)
        bpm = v + 30;
    else if (v <= 520)
        bpm = 2.0 * v - 440;
    else if (v <= 540)
        bpm = 5.0 * v - 2000;
    else
        bpm = 10.0 * v - 4700;
    return printf1("%.0f BPM", bpm);
}

}  // namespace

std::span<const ParamDef> channelParams() {
    static const std::array<ParamDef, kNumChannelParams> defs = buildChannelDefs();
    return defs;
}

std::span<const ParamDef> globalParams() { return kGlobalDefs; }

// Gives an empty list, not an error, for parameters shown by a formula and for unknown indices.
const std::vector<std::string>& listNames(int index) {
    const Lists& l = lists();
    switch (index) {
        case idx(Param::noise_filter_type): return l.filter;
        case idx(Param::noise_atk_mode): return l.mode;
        case idx(Param::noise_decay_type): return l.noiseDecayType;
        case idx(Param::dist_type): return l.dist;
        case idx(Param::tone_wave): return l.waves;
        case idx(Param::tone_punch): return l.punch;
        case idx(Param::tone_decay_type): return l.toneDecayType;
        case idx(Param::click_type): return l.click;
        case idx(Param::mute_group):
        case kMute:
        case kSolo:
        case kNoiseIndependent:
        case kEchoSync: return l.offOn;
        case kEchoDivision: return l.division;
        default: return l.none;
    }
}

// Precision drops as the time grows: 0.0381 s reads "38 ms", 1.5 s reads "1.50 s".
std::string formatTime(double s) {
    if (s < 0.001) return printf1("%.2f ms", s * 1000.0);
    if (s < 0.01) return printf1("%.1f ms", s * 1000.0);
    if (s < 1.0) return printf1("%.0f ms", s * 1000.0);
    return printf1("%.2f s", s);
}

std::string formatHz(double f) {
    if (f < 100.0) return printf1("%.1f Hz", f);
    if (f < 1000.0) return printf1("%.0f Hz", f);
    if (f < 10000.0) return printf1("%.2f kHz", f / 1000.0);
    return printf1("%.1f kHz", f / 1000.0);
}

// Follows fixed-point steps so that the shown cutoff moves in the same 512 positions, y >> 6, over
// six octaves of the exponential. Position 0 is 50 Hz and 511 is 17100 Hz.
double filterCutoffHz(int t, int v) {
    static constexpr int64_t kScale[7] = {32767, 32113, 32767, 32767, 32113, 31457, 32767};
    // Only type 1 is lifted at the bottom; its smaller scale makes up for that, so at 50 it still
    // reaches 32767.
    static constexpr int64_t kOffset[7] = {0, 655, 0, 0, 0, 0, 0};
    t = std::clamp(t, 0, 6);
    // 50 x 655 is 32750, short of full scale, so 50 and above take the full-scale word directly.
    const int64_t x = v >= 50 ? 65534 : 2 * std::min<int64_t>(int64_t{std::max(v, 0)} * 655, 32767);
    int64_t r = fx::reduce16(x * kScale[t]);
    r = std::clamp<int64_t>(r, -32768, 32767);
    const int64_t y = std::clamp<int64_t>(r + kOffset[t], 0, 32767);
    return (std::pow(2.0, double(y >> 6) / 511.0 * 6.0) - 1.0) * 270.63492063492066 + 50.0;
}

std::string displayText(int index, int value, const DisplayContext& ctx) {
    const List& names = listNames(index);
    if (!names.empty()) {
        // A value outside the list shows as a plain number, which also keeps the index below in
        // range.
        if (value < 0 || value >= static_cast<int>(names.size())) return decimal(value);
        return names[static_cast<size_t>(value)];
    }
    const int64_t v = value;
    switch (index) {
        case idx(Param::noise_filter_freq): return formatHz(filterCutoffHz(ctx.filterType, value));
        case idx(Param::noise_filter_res): return resonanceText(value);
        case idx(Param::noise_attack): return attackText(value, ctx.noiseEnvMode);
        case idx(Param::noise_decay):
        case idx(Param::tone_decay): return decayText(v);
        case idx(Param::noise_dec_lo):
        // 0 means off, so the decay curve is shifted by one: 1 reads like a main decay of 0.
        case idx(Param::tone_dec_lo): return v == 0 ? "OFF" : decayText(v - 1);
        case idx(Param::dist_amount): return distText(value, ctx.distType);
        case idx(Param::eq_gain): return v == 24 ? "0 dB" : signedNumber(v - 24) + " dB";
        case idx(Param::eq_freq):
            return formatHz(std::pow(1.0867358333, v) * 187.358977 - 137.953441);
        // Above the series limit the count restarts, so the first value past it reads "REP 1".
        case idx(Param::echo_feedback): return v <= kEchoSeriesMaxFeedback ? decimal(v) : "REP " + decimal(v - kEchoSeriesMaxFeedback);
        case idx(Param::echo_amount):
        case idx(Param::click_level): return v == 0 ? "OFF" : decimal(v);
        case idx(Param::level): return levelText(value, 50);
        case idx(Param::tone_pitch): return pitchText(value);
        case idx(Param::tone_bend):
        case idx(Param::noise_filter_env): return v <= 50 ? decimal(v - 50) : "+" + decimal(v - 50);
        case idx(Param::tone_bend_time): return bendTimeText(value);
        case idx(Param::mix):
            // Each side stays at 20 until the mix passes the centre towards the other: 10 reads "T
            // 10 / N 20", 30 reads "T 20 / N 10".
            return "T " + decimal(std::min<int64_t>(v, 20)) + " / N " + decimal(std::min<int64_t>(40 - v, 20));
        case idx(Param::pan):
            if (v < 20) return "L" + decimal(20 - v);
            if (v == 20) return "C";
            return "R" + decimal(v - 20);
        case kMasterLevel: return levelText(value, 127);
        case kEchoTempo: return tempoText(value);
        default: return decimal(v);
    }
}

}  // namespace tavo::host
