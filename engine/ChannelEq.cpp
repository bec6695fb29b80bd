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

}  // namespace tavo
