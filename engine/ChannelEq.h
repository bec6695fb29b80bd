#pragma once
// The channel equaliser: a one-band peaking filter (a state-variable band path)
// over a fixed direct-path attenuation.
//
// Formats: process takes and returns a 16.16 word (held in 64 bits, sign-extended);
// the coefficients are Q15, the band gain signed (negative cuts); the two states
// are 16.16 words.
// Runs once per engine frame; set when eq_freq or eq_gain change.

#include <cstdint>

namespace tavo {

class ChannelEq {
public:
    // freq is eq_freq 0..50, gain is eq_gain 0..48 (24 is flat). States are kept.
    void set(int freq, int gain);
    int64_t process(int64_t x);

    int f = 0;
    int r = 0;
    int bandGain = 0;
    int directGain = 0;
    int64_t low = 0;
    int64_t band = 0;
};

}  // namespace tavo
