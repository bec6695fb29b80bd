#pragma once
// Settings of the noise voice's envelope half: attack-decay, three LFO modes and
// nine clap modes, with three decay types and a separate decay for soft hits.
//
// Formats: the settings are the parameter integers; the envelope itself (part of
// tavo::NoiseChannel, NoiseChannel.h) keeps its level as a 16.16 word whose upper
// half is the Q15 envelope value, with an exponent 0..16 of block-floating-point
// doublings. It ticks every 2nd frame, gates every 32nd and renormalises every 256th.

#include <array>
#include <cstddef>
#include <cstdint>

namespace tavo {

struct NoiseEnvSettings {
    int mode = 0;        // noise_atk_mode 0..12: 0 AD, 1..3 LFO1..3, 4..12 CLP1..9
    int attack = 0;      // noise_attack 0..50
    int decay = 25;      // noise_decay 0..50
    int decayType = 0;   // noise_decay_type 0 EXP, 1 LIN, 2 GATE
    int decLo = 0;       // noise_dec_lo 0..51, 0 off, 1..51 select decay 0..50 for soft hits

    bool operator==(const NoiseEnvSettings&) const = default;
};

// Tail rate of the last burst of clap modes 4..12.
inline constexpr std::array<int32_t, 9> kClapTail{198, 119, 81, 59, 44, 34, 26, 20, 16};

}  // namespace tavo
