#pragma once
// Helpers shared by the tone model sources (AnalogModel.cpp, TBridgeModel.cpp,
// RingModel.cpp, FmModel.cpp, CymbalModel.cpp, HarmonicBankModel.cpp). Internal:
// only those sources include it; it brings the fixed-point operations they use
// into namespace tavo unqualified.
//
// Formats: a setting 0..50 becomes a Q15 amount (amount50); a decay rate word is a
// 16.16 word (upper half whole level steps per envelope tick, lower half the
// fraction), at most kMaxRate. Everything here is constexpr, so a call costs what
// the expression it names costs; the models call some of it every frame.

#include <algorithm>
#include <cstdint>

#include "engine/FixedPoint.h"

namespace tavo {

using fx::hi;
using fx::mul;
using fx::round16;
using fx::sat16;
using fx::sat40;
using fx::wmul;
using fx::word;
using fx::wrap16;

// The largest rate word of the T-bridge and bank envelopes: 0x89A8C2, about 137.7
// level steps per tick.
inline constexpr int32_t kMaxRate = 9021634;

// A setting 0..50 as a Q15 amount: 655 per step, 32767 at 50.
constexpr int32_t amount50(int p) { return p >= 50 ? 32767 : p * 655; }

// A rate word from a scaled 16-bit value: the value read unsigned, times 512
// (1/128 step per unit), at most kMaxRate; so negative values give the maximum.
constexpr int32_t rateWord(int x) {
    return static_cast<int32_t>(std::min<int64_t>(int64_t{static_cast<uint16_t>(x)} * 512, kMaxRate));
}

}  // namespace tavo
