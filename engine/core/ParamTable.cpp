/*
 * Holds the constant description of every channel parameter and the two-way mapping between wave
 * list positions and wave codes. Lookups by Param and the defaults that ChannelParams loads on
 * construction both use the row number as the parameter's index. The reverse wave map is derived
 * from the forward list at compile time, so only that list needs editing.
 */
#include "engine/core/ParamTable.h"

namespace tavo {
namespace {

using P = Param;

// Rows must stand in Param's numeric order, because paramInfo indexes by the enum value and never
// checks the row's own first field.
constexpr ParamInfo kTable[kNumParams] = {
    {P::noise_filter_type, "noise_filter_type", 30, 2, 3, 6, 0},
    {P::noise_filter_freq, "noise_filter_freq", 31, 5, 6, 50, 25},
    {P::noise_filter_res, "noise_filter_res", 32, 11, 5, 20, 0},
    {P::noise_attack, "noise_attack", 35, 22, 6, 50, 0},
    {P::noise_atk_mode, "noise_atk_mode", 34, 30, 4, 12, 0},
    {P::noise_decay_type, "noise_decay_type", 37, 34, 2, 2, 0},
    {P::noise_decay, "noise_decay", 36, 36, 6, 50, 25},
    {P::noise_dec_lo, "noise_dec_lo", 38, 42, 6, 51, 0},
    {P::dist_amount, "dist_amount", 60, 48, 6, 50, 0},
    {P::dist_type, "dist_type", 61, 57, 2, 2, 0},
    {P::eq_gain, "eq_gain", 71, 59, 6, 48, 24},
    {P::eq_freq, "eq_freq", 70, 65, 6, 50, 25},
    {P::echo_bpm, "echo_bpm", -1, 71, 10, 570, 90},
    {P::echo_feedback, "echo_feedback", 80, 81, 5, 29, 0},
    {P::echo_amount, "echo_amount", 81, 86, 5, 20, 0},
    {P::level, "level", 90, 91, 6, 50, 50},
    {P::tone_wave, "tone_wave", 0, 102, 6, 39, 26},
    {P::tone_spectra, "tone_spectra", 1, 108, 7, 99, 50},
    {P::tone_timb_env, "tone_timb_env", 3, 115, 6, 50, 25},
    {P::tone_timbre, "tone_timbre", 2, 121, 6, 50, 0},
    {P::tone_timb_dec, "tone_timb_dec", 4, 127, 6, 50, 25},
    {P::tone_punch, "tone_punch", 5, 136, 3, 5, 0},
    {P::tone_decay_type, "tone_decay_type", 7, 139, 2, 1, 0},
    {P::tone_decay, "tone_decay", 6, 141, 6, 50, 25},
    {P::tone_dec_lo, "tone_dec_lo", 8, 147, 6, 51, 0},
    {P::tone_pitch, "tone_pitch", 9, 153, 8, 255, 120},
    {P::tone_bend, "tone_bend", 10, 161, 7, 100, 50},
    {P::tone_bend_time, "tone_bend_time", 11, 168, 6, 50, 25},
    {P::click_level, "click_level", 50, 174, 6, 50, 0},
    {P::click_type, "click_type", 51, 180, 6, 35, 0},
    {P::mix, "mix", 20, 186, 6, 40, 20},
    {P::mute_group, "mute_group", 92, 192, 1, 1, 0},
    {P::noise_filter_env, "noise_filter_env", 33, 193, 7, 100, 50},
    {P::pan, "pan", 91, 200, 6, 40, 20},
};

// Wave list position -> wave code.
constexpr int kWaveCodes[kNumWaves] = {
    23, 26, 24, 25, 36, 37, 38, 39, 35, 28, 29, 30, 31, 32, 33, 0, 1, 2, 3, 4,
    5, 6, 15, 16, 17, 18, 7, 8, 9, 10, 11, 12, 13, 14, 27, 21, 22, 34, 19, 20,
};

// Position 0 holds code 23, so inverse[23] becomes 0. This needs each code exactly once: a
// duplicate would keep only its last position and leave the code it displaced at 0.
constexpr std::array<int, kNumWaves> invertWaveCodes() {
    std::array<int, kNumWaves> inverse{};
    for (int i = 0; i < kNumWaves; ++i) inverse[static_cast<size_t>(kWaveCodes[i])] = i;
    return inverse;
}

constexpr std::array<int, kNumWaves> kWaveIndices = invertWaveCodes();

}  // namespace

const ParamInfo* paramTable() { return kTable; }

// No range check here: p must be a real parameter, below kNumParams.
const ParamInfo& paramInfo(Param p) { return kTable[static_cast<int>(p)]; }

// Position 15 gives code 0, and waveIndexFromCode(0) gives 15 back; both return -1 outside the
// list.
int waveCodeFromIndex(int index) {
    return (index >= 0 && index < kNumWaves) ? kWaveCodes[index] : -1;
}

int waveIndexFromCode(int code) {
    return (code >= 0 && code < kNumWaves) ? kWaveIndices[static_cast<size_t>(code)] : -1;
}

// values shares the table's row order, so entry i gets the default of row i.
ChannelParams::ChannelParams() {
    for (int i = 0; i < kNumParams; ++i) values[static_cast<size_t>(i)] = kTable[i].def;
}

}  // namespace tavo
