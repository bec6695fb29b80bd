#pragma once
// State record of the analog tone family (models 0..5: sine, triangle, saw,
// square, HP square, pulse). One live record is shared by the six models; the
// tone channel keeps a saved copy per model and exchanges them when the active
// analog model changes, so each model keeps its own state across wave switches.
//
// Formats: env1, env2 and timbEnvLevel are 32-bit envelope words (hi = Q15
// level); rate1 and rate2 are 16.16 decrements per 2-frame tick, rate3 an
// exponential factor per 2-frame tick (lower 16 bits used); lp, hp and the
// coefficients are Q15; lpWide holds 16.16 words; phases are 1/65536 cycle.
// The operations (hit, recompute, process every frame, the 2-, 4-, 16- and
// 256-frame ticks) are members of tavo::ToneChannel, defined in AnalogModel.cpp.

#include <array>
#include <cstdint>

namespace tavo {

// The timbre tick's words that depend on settings only (formed by recomputeAnalog),
// with the settings they were formed from (none yet: no setting is INT32_MIN).
struct TimbreWords {
    int32_t timbre = INT32_MIN;
    int32_t timbEnv = 0;
    int32_t pitch = 0;
    int32_t timbDec = 0;
    int32_t base = 0;   // Q15 filter coefficient before the envelope
    int32_t depth = 0;  // Q15 depth of the timbre envelope
    int32_t decay = 0;  // exponential factor of the timbre envelope per 2-frame tick
};

struct AnalogState {
    int32_t env1 = 0;
    int32_t env2 = 0;
    int32_t rate1 = 0;
    int32_t rate2 = 0;
    int32_t rate3 = 0;
    int32_t env1Start = 0;
    int32_t env2Start = 0;
    int32_t envShift = 0;
    int32_t timbEnvLevel = 0;
    int32_t timbTarget = 0;
    bool timbDecaying = false;
    std::array<int32_t, 4> lp{};
    std::array<int32_t, 4> lpWide{};
    int32_t coefA = 0;
    int32_t coefB = 0;
    uint16_t phase1 = 0;
    uint16_t phase2 = 0;
    int32_t slope1 = 0;
    int32_t slope2 = 0;
    int32_t slopeShift1 = 0;
    int32_t slopeShift2 = 0;
    // The corner reach of each oscillator's saw (its residual is 0 for |int16(phase)|
    // above it) and the span 2 reach + 1, formed with the slopes; 32768 covers every
    // phase, as the slope 0 of a fresh record needs.
    int32_t reach1 = 32768;
    int32_t span1 = 65537;
    int32_t reach2 = 32768;
    int32_t span2 = 65537;
    // The increments and numerators the slopes were formed from (none yet: g is never 0).
    int32_t slopeInc1 = 0;
    int32_t slopeG1 = 0;
    int32_t slopeInc2 = 0;
    int32_t slopeG2 = 0;
    int32_t oscMix = 0;
    int32_t hp1 = 0;
    int32_t hp2 = 0;
    int32_t hp3 = 0;
    int32_t hpA = 0;
    int32_t hpNotA = 0;
    int32_t hpB = 0;
    int32_t hpInc = INT32_MIN;  // the inc[0] the high-pass coefficients were formed from (none yet)
    // The second oscillator's increment for the frame, kept with the inc[0] and spectra
    // it was formed from (none yet: no spectra setting is INT32_MIN).
    int32_t inc2 = 0;
    int32_t inc2Of = 0;
    int32_t inc2Spectra = INT32_MIN;
    TimbreWords timbreWords;
};

// The band-limited triangle of model 1 at 16-bit phase p (65536 per cycle) with
// increment inc and corner slope k normalised by shift z: a 40-bit value whose
// upper half (round16) is the Q15 sample. Runs every frame for each oscillator.
int64_t triangle(uint16_t p, int32_t inc, int32_t k, int z);

// The pulse width of model 5 as a phase offset (65536 per cycle): 32767 (a square)
// at spectra 0, falling by 328 per step to 328 at spectra 99.
uint16_t pulseWidth(int spectra);

}  // namespace tavo
