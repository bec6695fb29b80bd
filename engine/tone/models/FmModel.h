#pragma once
// State records of the FM tone models: the FM chain (model 8: "F1", "F5", "F6")
// and the FM stack (model 9: "F2", "F3", "F4", "C3 Cymbal 3 (FM)").
//
// Formats: env words and timbEnvLevel are 32-bit envelope words (hi = Q15 level);
// rate1/rate2 are 16.16 decrements and rate3 an exponential factor (lower 16
// bits) per 2-frame tick; phases are 1/65536 cycle; smooth and base are Q15.
// The operations (hit, recompute, process every frame, the 2-frame tick, the
// 256-frame renormalisation) are members of tavo::ToneChannel, defined in
// FmModel.cpp.

#include <array>
#include <cstdint>

namespace tavo {

// Frequency ratios of the FM stack for a wave code and spectra 0..99: the
// modulators' ratio a (Q10, 1024 = unison) and the ratios d and c (Q16) of the
// second carrier to the first and of the third to the second. Kept in the stack's
// record by recomputeFm.
struct FmStackRatios {
    int64_t a;
    int64_t d;
    int64_t c;
};
FmStackRatios fmStackRatios(int code, int spectra);

struct FmChainState {
    int32_t env1 = 0;
    int32_t env2 = 0;
    int32_t timbEnvLevel = 0;
    int32_t rate1 = 0;
    int32_t rate2 = 0;
    int32_t rate3 = 0;
    int32_t env1Start = 0;
    int32_t env2Start = 0;
    int32_t envShift = 0;  // 0..16: set to 0 by a hit, raised by one at most to 16 by renormFm
    uint16_t phaseA = 0;
    uint16_t phaseB = 0;
    uint16_t phaseC = 0;
    int32_t smooth = 0;

    // Words the frame and the F2 tick read, computed where their inputs change.
    // rA, rB (the modulators' ratios), dA, dB (the depths of A on B), lA, lB (B's
    // output levels) and timbreFactor (the timbre envelope's decay factor) follow the
    // settings: recomputeFm and the entry reset set them. depthB (dB at the timbre
    // envelope level) and levelB (lA + lB at that level) follow the timbre envelope
    // too: the hit and the F2 tick refresh them. stepA (modulator A's phase step) and
    // baseB (modulator B's increment word) belong to the increment inc[0] held in
    // stepsFor (-1: not yet computed); the frame redoes them when inc[0] moves.
    int64_t rA = 0;
    int64_t rB = 0;
    int64_t dA = 0;
    int32_t dB = 0;
    int32_t lA = 0;
    int32_t lB = 0;
    int32_t timbreFactor = 0;
    int64_t depthB = 0;
    int64_t levelB = 0;
    int64_t baseB = 0;
    int32_t stepsFor = -1;
    uint16_t stepA = 0;
};

struct FmStackState {
    std::array<int32_t, 3> env1{};
    std::array<int32_t, 3> env2{};
    std::array<int32_t, 3> rate1{};
    std::array<int32_t, 3> rate2{};
    std::array<int32_t, 3> env1Start{};
    std::array<int32_t, 3> env2Start{};
    std::array<uint16_t, 3> modPhase{};
    std::array<uint16_t, 3> carPhase{};
    std::array<int32_t, 3> base{};
    int32_t timbEnvLevel = 0;
    int32_t rate3 = 0;
    int32_t envShift = 0;  // 0..16: set to 0 by a hit, raised by one at most to 16 by renormFm

    // Words the frame and the F2 tick read, computed where their inputs change.
    // ratios, depthBase (T^2 x 65536), depthEnv (2 E^2) and timbreFactor (the timbre
    // envelope's decay factor) follow the settings: recomputeFm and the entry reset
    // set them. depth, the carriers' modulation depth, follows the timbre envelope
    // too: the hit and the F2 tick refresh it. modStep and carrierWord are the
    // modulators' phase steps and the carriers' increments x 65536 for the increment
    // inc[0] held in stepsFor (-1: not yet computed); the frame redoes them when
    // inc[0] moves.
    FmStackRatios ratios{1024, 0, 0};
    int64_t depthBase = 0;
    int32_t depthEnv = 0;
    int32_t timbreFactor = 0;
    int32_t depth = 0;
    int32_t stepsFor = -1;
    std::array<uint16_t, 3> modStep{};
    std::array<int64_t, 3> carrierWord{};
    // The sine table, taken by the entry reset so the frame does not ask for it.
    const int16_t* sine = nullptr;
};


}  // namespace tavo
