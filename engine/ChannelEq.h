#pragma once
// The channel equaliser: a one-band peaking filter (a state-variable band path)
// over a fixed direct-path attenuation.
//
// Formats: process takes and returns a 16.16 word (held in 64 bits, sign-extended);
// the coefficients are Q15, the band gain signed (negative cuts); the two states
// are 16.16 words.
// Runs once per engine frame; set when eq_freq or eq_gain change.

#include <cstdint>

#include "engine/FixedPoint.h"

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

// Inline: the engine calls it for every channel every frame.
inline int64_t ChannelEq::process(int64_t x) {
    // x, low and band are 32-bit words and every coefficient is Q15 (the tables
    // hold 133..32635 for f and r, -3856..15300 and 2068..8231 for the gains), so
    // no sum below leaves 2^35 and none of the 40-bit saturations can act. The
    // products of the words band and x are one multiply and shift each
    // (fx::wordMulQ15); hp and band + bandNew may leave 32 bits (fx::wmulQ15Fit),
    // and the words are packed by fx::wordFit (usually already within 32 bits).
    const auto band32 = static_cast<int32_t>(band);
    const int64_t lowNew = low + 2 * fx::wordMulQ15(band32, f);
    const int64_t hp = x - (lowNew + 2 * fx::wordMulQ15(band32, r));
    const int64_t bandNew = band + 2 * fx::wmulQ15Fit(hp, f);
    const int64_t out = fx::wmulQ15Fit(band + bandNew, bandGain) +
                        fx::wordMulQ15(static_cast<int32_t>(x), directGain);
    low = fx::wordFit(lowNew);
    band = fx::wordFit(bandNew);
    return fx::wordFit(out);
}

}  // namespace tavo
