#pragma once
// The channel distortion: drive through a 257-point waveshaper, sample and hold, or
// ring modulation, of the sum of tone and noise.
//
// Formats: process takes and returns a 40-bit value with 16 fraction bits (the
// tone+noise sum shifted right by 2); the table words it loads are Q15 gains and
// 16-bit phase increments (1/65536 cycle per frame).
// Runs once per engine frame; set when dist_amount or dist_type change.

#include <algorithm>
#include <cstdint>

#include "engine/core/FixedPoint.h"
#include "engine/core/Tables.h"

namespace tavo {

enum class DistType : int { Drive = 0, SampleHold = 1, Ring = 2 };

class Distortion {
public:
    // amount 0..50 (0 bypasses), type 0..2. A non-zero amount loads the chosen
    // type's table words only; phases and the held sample are kept.
    void set(int amount, DistType type);
    int64_t process(int64_t x);
    // process for an x within 32 bits (a sign-extended word): the same result.
    int64_t processWord(int32_t x);
    // The drive's shaper and level for the drive product p (x times the drive gain).
    int64_t shapeDrive(int64_t p) const;

    int amount = 0;
    int type = 0;
    // What process does: the type, or -1 (bypass) at amount 0, so that one test per
    // frame picks the path.
    int mode = -1;
    int driveGain = 0;
    int driveLevel = 0;
    int holdIncrement = 0;
    int ringIncrement = 0;
    uint16_t holdPhase = 0;
    int heldSample = 0;
    uint16_t ringPhase = 0;
};

inline int64_t Distortion::shapeDrive(int64_t p) const {
    const Tables& t = *Tables::get();
    // sat16(p >> 12) >> 8 is p >> 20 held to -128..127. A loud drive leaves that
    // range often, so it is a clamp the compiler makes branch-free.
    const int64_t q = std::min<int64_t>(std::max<int64_t>(p >> 20, -128), 127);
    const int64_t frac = static_cast<int64_t>((static_cast<uint32_t>(p) >> 4) & 0xFFFFu);
    const int32_t* w = t.W + Tables::kWaveshaper + 128 + q;
    const int64_t a = w[0];
    const int64_t b = w[1];
    // v = a (65536 - frac) + b frac lies between a and b times 65536, and the
    // shaper words are -32768..10451, so v is a word within 32 bits.
    const int64_t v = a * 65536 + (b - a) * frac;
    return fx::wordMulQ15(static_cast<int32_t>(v), driveLevel);
}

// Inline: the engine calls it for every channel every frame.
inline int64_t Distortion::processWord(int32_t x) {
    // Both factors are Q15 words of the drive tables (0..32767); x is a word, so
    // fx::wmulQ15Fit(x, driveGain) is the plain product and shift.
    if (mode == 0) [[likely]] return shapeDrive(fx::wordMulQ15(x, driveGain));  // drive, the usual type
    return process(x);
}

inline int64_t Distortion::process(int64_t x) {
    // Both factors are Q15 words of the drive tables (0..32767).
    if (mode == 0) return shapeDrive(fx::wmulQ15Fit(x, driveGain));  // drive, the usual type, tested first
    const Tables& t = *Tables::get();
    switch (mode) {
        case 1: {
            const uint16_t old = holdPhase;
            holdPhase = static_cast<uint16_t>(old + (static_cast<uint32_t>(holdIncrement) & 0xFFFFu));
            if (old < 32768 && holdPhase >= 32768) {
                heldSample = fx::sat16(x >> 16);
                return x;
            }
            return static_cast<int64_t>(heldSample) * 65536;
        }
        case 2: {
            const int k = ringPhase >> 5;
            ringPhase = static_cast<uint16_t>(ringPhase + (static_cast<uint32_t>(ringIncrement) & 0xFFFFu));
            return fx::sat40(fx::wmul(x, t.s[k]) + (x >> 1));
        }
        default:  // bypass (amount 0) or a type outside 0..2
            return x;
    }
}

}  // namespace tavo
