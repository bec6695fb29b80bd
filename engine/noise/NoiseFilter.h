#pragma once
// Types of the noise voice's filter half: the seven filter types, one
// state-variable filter section, and the constant words of each type.
//
// Formats: every section field is a Q15 value held in 32 bits; the type words are
// Q15 coefficients and levels.
// The filter itself is part of tavo::NoiseChannel (NoiseChannel.h); it runs once per
// engine frame and recomputes its coefficients every 32 frames.

#include <array>
#include <cstddef>
#include <cstdint>

namespace tavo {

enum class FilterType : int {
    LP12 = 0,  // low-pass 12 dB
    LP24 = 1,  // low-pass 24 dB
    BP6 = 2,   // band-pass 6 dB
    BP12 = 3,  // band-pass 12 dB
    HP12 = 4,  // high-pass 12 dB
    HP24 = 5,  // high-pass 24 dB
    HPHC = 6,  // high-pass 24 dB with high cut
};

struct FilterSection {
    int32_t low = 0;   // low-pass state and output
    int32_t in1 = 0;   // last scaled input
    int32_t in2 = 0;   // last pre-filtered input
    int32_t high = 0;  // high-pass output of the last step
    int32_t band = 0;  // band-pass state and output
};

// Per type: pre1, pre2 (input pre-filter), cut scale, cut offset (map of the
// modulated cutoff), input level at full resonance, input level at resonance 0.
struct FilterTypeWords {
    int32_t pre1, pre2, cutScale, cutOffset, levelFullRes, levelZeroRes;
};

inline constexpr std::array<FilterTypeWords, 7> kTypeWords{{
    {-32768, -32768, 32767, 0, 1812, 5600},    // LP12
    {-32768, -32768, 32113, 655, 2560, 6656},  // LP24
    {0, -32768, 32767, 0, 21539, 13312},       // BP6
    {0, -32768, 32767, 0, 21539, 13312},       // BP12
    {0, 0, 32113, 0, 7215, 21048},             // HP12
    {0, 0, 31457, 0, 10240, 26624},            // HP24
    {-32768, -32768, 32767, 0, 2560, 6656},    // HPHC
}};

}  // namespace tavo
