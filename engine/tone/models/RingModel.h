#pragma once
// State record of the ring tone model (model 7, "r1 Ring 1", "r2 Ring 2"): ten
// sine partials at inc[0..9], ring-modulated by a sine near twice the
// fundamental, through a four-stage one-pole low-pass driven by a filter envelope.
//
// Formats: env1, env[] and filterEnv are 32-bit envelope words (hi = Q15 level);
// steps are 16.16 decrements and rate an exponential factor (lower 16 bits) per
// 4-frame tick; levels, gains, stages and coefficients are Q15; phases are 1/65536
// cycle. The operations (hit, recompute, process every frame, the 4-frame tick,
// the 256-frame renormalisation) are members of tavo::ToneChannel, defined in
// RingModel.cpp.

#include <array>
#include <cstdint>

namespace tavo {

struct RingState {
    int32_t env1 = 0;
    std::array<int32_t, 10> env{};
    int32_t step1 = 0;
    std::array<int32_t, 10> step{};
    int32_t rate = 0;
    int32_t level1 = 0;
    std::array<int32_t, 10> level{};
    int32_t exponent = 0;
    int32_t filterEnv = 0;
    int32_t filterTarget = 0;
    uint8_t filterFalling = 0;
    std::array<int32_t, 4> stage{};
    int32_t coefB = 0;
    int32_t coefC = 0;
    // Partials 0..9's phases; lanes 10..15 only pad the frame's phase step to two
    // 8-lane vectors (they step by inc16[10..15] and are never read).
    std::array<uint16_t, 16> phase{};
    uint32_t modPhase = 0;  // 0..65535
    int32_t modRatio = 0;    // Q12 modulator ratio of spectra
    int32_t modIncFor = -1;  // inc[0] that modInc was made from, -1 for none
    int32_t modInc = 0;      // modulator phase increment per frame
    int32_t cutoffBase = 0;  // low-pass cutoff of pitch and timbre (Q15)
    int32_t cutoffDepth = 0; // its filter-envelope depth (Q15)
    int32_t filterDecay = 0; // filter envelope decay factor per tick (lower 16 bits)
    int32_t strikeLevel = 0;
    std::array<int32_t, 9> gain{};
};

}  // namespace tavo
