#pragma once
// State record of the cymbal tone model (model 10: "C1 Cymbal 1", "C2 Cymbal 2"):
// six squares at the partial chain's increments inc[0..5], one envelope, a
// four-pole low-pass, a resonator and two high-pass sections.
//
// Formats: env and timbEnvLevel are 32-bit envelope words (hi = Q15 level);
// rateLin is a 16.16 decrement and rateExp an exponential factor (lower 16 bits)
// per 4-frame tick; filter states and coefficients are Q15 values held in int32;
// phases are 1/65536 cycle. The operations (hit, recompute, process every frame,
// the 4-frame tick, the 256-frame renormalisation) are members of
// tavo::ToneChannel, defined in CymbalModel.cpp.

#include <array>
#include <cstdint>

namespace tavo {

struct CymbalState {
    int32_t env = 0;
    int32_t timbEnvLevel = 0;
    int32_t rateLin = 0;
    int32_t rateExp = 0;
    int32_t envStart = 0;
    int32_t envShift = 0;
    // Six phases; the last two lanes stay 0 (they pad the frame loop to eight).
    std::array<uint16_t, 8> phases{7, 1229, 2351, 3433, 4567, 5669, 0, 0};
    std::array<int32_t, 4> lp{};
    int32_t coefB = 0;
    int32_t coefA = 0;
    int32_t c2 = 0;  // resonator words of spectra: 2 V[C2 + spectra], V[C3 + spectra]
    int32_t c3 = 0;
    int32_t lpBase = 0;      // low-pass coefficient of timbre (Q15)
    int32_t lpEnvDepth = 0;  // its timbre-envelope depth (Q15)
    int32_t timbreDecay = 0; // timbre envelope decay factor per tick (lower 16 bits)
    int32_t low = 0;
    int32_t band = 0;
    int32_t inPrev = 0;
    int32_t inSum = 0;
    int32_t high = 0;
    int32_t hpIn1 = 0;
    int32_t hpOut1 = 0;
    int32_t hpOut2 = 0;
};

}  // namespace tavo
