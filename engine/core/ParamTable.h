#pragma once
// The 34 per-channel sound parameters: their order, names, ranges, defaults and
// the bit fields of the imported program-file channel record, plus the wave list
// to wave code permutation. All values are plain non-negative integers 0..max.

#include <array>
#include <cstdint>
#include <string_view>

namespace tavo {

enum class Param : int {
    noise_filter_type, noise_filter_freq, noise_filter_res, noise_attack, noise_atk_mode,
    noise_decay_type, noise_decay, noise_dec_lo, dist_amount, dist_type, eq_gain, eq_freq,
    echo_bpm, echo_feedback, echo_amount, level, tone_wave, tone_spectra, tone_timb_env,
    tone_timbre, tone_timb_dec, tone_punch, tone_decay_type, tone_decay, tone_dec_lo,
    tone_pitch, tone_bend, tone_bend_time, click_level, click_type, mix, mute_group,
    noise_filter_env, pan
};

inline constexpr int kNumParams = 34;
inline constexpr int kNumWaves = 40;

struct ParamInfo {
    Param id;
    std::string_view name;  // lower snake case; also the channel JSON key
    int32_t hostCode;       // -1 for echo_bpm
    int32_t bitOffset;      // from the MSB of the record's first byte, MSB first
    int32_t bitWidth;
    int32_t max;            // the minimum is always 0
    int32_t def;
};

// Row p describes Param p. Static data, safe from any thread.
const ParamInfo* paramTable();
// No range check: p must be one of the 34 values.
const ParamInfo& paramInfo(Param p);

// tone_wave index (position in the wave list) <-> wave code; -1 when out of 0..39.
int waveCodeFromIndex(int index);
int waveIndexFromCode(int code);

// The 34 values of one channel, indexed by Param. Defaults to the table's defaults.
// Holding values outside 0..max is the holder's affair; the engine clamps on entry.
struct ChannelParams {
    std::array<int32_t, kNumParams> values;

    ChannelParams();

    int32_t& operator[](Param p) { return values[static_cast<size_t>(p)]; }
    int32_t operator[](Param p) const { return values[static_cast<size_t>(p)]; }
    int32_t& operator[](int i) { return values[static_cast<size_t>(i)]; }
    int32_t operator[](int i) const { return values[static_cast<size_t>(i)]; }

    bool operator==(const ChannelParams&) const = default;
};

}  // namespace tavo
