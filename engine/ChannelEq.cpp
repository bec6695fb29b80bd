#include "engine/ChannelEq.h"

#include "engine/FixedPoint.h"
#include "engine/Tables.h"

namespace tavo {

namespace {

// (a x b x 2) reduced by 15 bits, rounding half to even on the dropped bits,
// saturated to 16 bits.
int reduce15(int64_t p) {
    const int64_t low = p & 0x7FFF;
    int64_t q = p >> 15;
    if (low > 0x4000 || (low == 0x4000 && (q & 1) != 0)) q += 1;
    return fx::sat16(q);
}

}  // namespace

void ChannelEq::set(int freq, int gain) {
    const auto& W = Tables::get()->W;
    if (gain < 18) {
        f = W[Tables::kFilter1H + freq];
        r = W[Tables::kFilter1G + freq];
    } else {
        f = W[Tables::kFilter2H + freq];
        r = W[Tables::kFilter2G + freq];
    }
    directGain = W[Tables::kEqCurve2 + gain];
    bandGain = reduce15(static_cast<int64_t>(W[Tables::kEqCurve1 + gain]) * r * 2);
}

int64_t ChannelEq::process(int64_t x) {
    // x, low and band are 32-bit words and every coefficient is Q15 (the tables
    // hold 133..32635 for f and r, -3856..15300 and 2068..8231 for the gains), so
    // no sum below leaves 2^35 and none of the 40-bit saturations can act.
    const int64_t lowNew = low + 2 * fx::wmulQ15(band, f);
    const int64_t hp = x - (lowNew + 2 * fx::wmulQ15(band, r));
    const int64_t bandNew = band + 2 * fx::wmulQ15(hp, f);
    const int64_t out = fx::wmulQ15(band + bandNew, bandGain) + fx::wmulQ15(x, directGain);
    low = fx::word(lowNew);
    band = fx::word(bandNew);
    return fx::word(out);
}

}  // namespace tavo
