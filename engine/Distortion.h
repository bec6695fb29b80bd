#pragma once
// The channel distortion: drive through a 257-point waveshaper, sample and hold, or
// ring modulation, of the sum of tone and noise.
//
// Formats: process takes and returns a 40-bit value with 16 fraction bits (the
// tone+noise sum shifted right by 2); the table words it loads are Q15 gains and
// 16-bit phase increments (1/65536 cycle per frame).
// Runs once per engine frame; set when dist_amount or dist_type change.

#include <cstdint>

namespace tavo {

enum class DistType : int { Drive = 0, SampleHold = 1, Ring = 2 };

class Distortion {
public:
    // amount 0..50 (0 bypasses), type 0..2. A non-zero amount loads the chosen
    // type's table words only; phases and the held sample are kept.
    void set(int amount, DistType type);
    int64_t process(int64_t x);

    int amount = 0;
    int type = 0;
    int driveGain = 0;
    int driveLevel = 0;
    int holdIncrement = 0;
    int ringIncrement = 0;
    uint16_t holdPhase = 0;
    int heldSample = 0;
    uint16_t ringPhase = 0;
};

}  // namespace tavo
