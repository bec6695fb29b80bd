#pragma once
// State record of the harmonic bank tone models: model 11 ("H1 Harmonic 1", two
// partials) and model 12 (the other harmonic, tuned-percussion and drum-head
// waves, sixteen partials). The two models share one live record; the tone
// channel keeps one saved copy and exchanges them when the active bank model
// changes.
//
// Formats: env1 and env[] are 32-bit envelope words (hi = Q15 level); step1 and
// step[] are 16.16 decrements and rate[] exponential factors (lower 16 bits) per
// envelope tick (2 frames for model 11, 4 for model 12); levels and hit levels are
// Q15; phases are 1/65536 cycle; time words are decay times (as W[1941 + n]) and
// rate words linear rates (as W[1890 + n]). The operations (hit, recompute,
// process every frame, the envelope tick, the 256-frame renormalisation) are
// members of tavo::ToneChannel, defined in HarmonicBankModel.cpp.

#include <array>
#include <cstdint>

namespace tavo {

struct BankState {
    static constexpr std::array<int32_t, 16> filled(int32_t v) {
        std::array<int32_t, 16> a{};
        for (auto& x : a) x = v;
        return a;
    }

    int32_t env1 = 0;
    std::array<int32_t, 16> env{};
    // The frame's level words as 64-bit values: hi(env[k]) for partials 1..15 and
    // 2 hi(env1) + hi(env[0]) for partial 0 (its two envelopes), rewritten wherever
    // env1 or env[] change (hit, envelope tick, renormalisation, entry reset), so
    // that the frame's product of a sine value and a level takes the level as its
    // memory operand.
    std::array<int64_t, 16> sounding{};
    int32_t step1 = 0;
    std::array<int32_t, 16> step{};
    std::array<int32_t, 16> rate{};
    int32_t level1 = 0;
    std::array<int32_t, 16> level{};
    int32_t exponent = 0;
    std::array<uint16_t, 16> phase{};
    std::array<int32_t, 16> hit{};
    std::array<int32_t, 16> timeHi = filled(50);
    std::array<int32_t, 16> timeLo = filled(50);
    std::array<int32_t, 16> rateHi = filled(0x7FFFFFFF);
    std::array<int32_t, 16> rateLo = filled(0x7FFFFFFF);
    int32_t timbreCount = 0;
    int32_t outShift = 3;  // model 12: the wave's output shift + 3, set at entry (the wave only changes there)

    // What the time and rate words were last computed from (model, wave, decay,
    // dec_lo index, timbre, timbre decay), and the dec_lo weights rate[] was last
    // computed with while ratesValid: a hit on unchanged settings finds both
    // current and skips recomputing them. kill writes rate[] and clears ratesValid.
    std::array<int32_t, 6> timeKey{-1, -1, -1, -1, -1, -1};
    int32_t rateHiWeight = 0;
    int32_t rateLoWeight = 0;
    bool ratesValid = false;
};

}  // namespace tavo
