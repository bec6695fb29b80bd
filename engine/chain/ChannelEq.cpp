/*
 * Turns the two equaliser settings into table coefficients; gains below 18 use the first filter
 * pair, and bandGain includes r, so r must be chosen first.
 */
#include "engine/chain/ChannelEq.h"

#include "engine/core/FixedPoint.h"
#include "engine/core/Tables.h"

namespace tavo {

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
    bandGain = fx::round15(static_cast<int64_t>(W[Tables::kEqCurve1 + gain]) * r * 2);
}

}  // namespace tavo
