#pragma once
// State record of the T-bridge tone model (model 6, "t1 T-bridge"): two swept
// sine oscillators at inc[0] and inc[1], the fundamental under a two-part
// envelope and the second resonance under its own.
//
// Formats: env1..env3 are 32-bit envelope words (hi = Q15 level); steps are 16.16
// decrements and rates exponential factors (lower 16 bits) per 2-frame tick;
// sweeps, factors, balance and levels are Q15; periods are frames per cycle;
// holds count 2-frame ticks; phases are 1/65536 cycle. The operations (hit,
// recompute, process every frame, the 2- and 16-frame ticks, the 256-frame
// renormalisation) are members of tavo::ToneChannel, defined in TBridgeModel.cpp.

#include <cstdint>

namespace tavo {

struct TBridgeState {
    int32_t env1 = 0;
    int32_t env2 = 0;
    int32_t env3 = 0;
    int32_t step1 = 0;
    int32_t step2 = 0;
    int32_t step3 = 0;
    int32_t rate2 = 0;
    int32_t rate3 = 0;
    int32_t level1 = 0;
    int32_t level2 = 0;
    int32_t level3 = 0;
    int32_t exponent = 0;
    int32_t sweep0 = 0;
    int32_t sweep1 = 0;
    int32_t factor0 = 0;
    int32_t factor1 = 0;
    int32_t period0 = 0;
    int32_t period1 = 0;
    int32_t hold0 = 0;
    int32_t hold1 = 0;
    uint16_t phase0 = 0;
    uint16_t phase1 = 0;
    int32_t balance = 0;
    int32_t secondLevel = 0;  // level of the second resonance
};

}  // namespace tavo
