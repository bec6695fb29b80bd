/*
 * Shapes one channel's signal frame by frame in the way type selects. set turns an amount into
 * table words, and process combines them with the running phases and held sample, which carry over
 * between calls.
 */
#include "engine/Distortion.h"

#include "engine/FixedPoint.h"
#include "engine/Tables.h"

namespace tavo {

void Distortion::set(int amount_, DistType type_) {
    amount = amount_;
    type = static_cast<int>(type_);
    // The old words stay loaded, since process returns before using them; the phases stand still
    // too.
    if (amount == 0) return;
    const auto& W = Tables::get()->W;
    switch (type_) {
        case DistType::Drive:
            driveGain = W[Tables::kDriveGain + amount];
            driveLevel = W[Tables::kDriveLevel + amount];
            break;
        case DistType::SampleHold:
            holdIncrement = W[Tables::kSampleHoldInc + amount];
            break;
        case DistType::Ring:
            ringIncrement = W[Tables::kRingModInc + amount];
            break;
    }
}

int64_t Distortion::process(int64_t x) {
    if (amount == 0) return x;
    const Tables& t = *Tables::get();
    switch (type) {
        case 0: {
            // Both factors are Q15 words of the drive tables (0..32767).
            const int64_t p = fx::wmulQ15(x, driveGain);
            // Bits 20 and up of p, saturated, give 0..255, so i + 1 never passes point 256; p = 0
            // gives 128.
            const int i = (fx::sat16(p >> 12) >> 8) + 128;
            const int64_t frac = static_cast<int64_t>((static_cast<uint32_t>(p) >> 4) & 0xFFFFu);
            const int64_t a = t.W[Tables::kWaveshaper + i];
            const int64_t b = t.W[Tables::kWaveshaper + i + 1];
            // With a = 100, b = 300 and frac = 32768 this gives 200 * 65536.
            const int64_t v = a * 65536 + (b - a) * frac;
            return fx::wmulQ15(v, driveLevel);
        }
        case 1: {
            const uint16_t old = holdPhase;
            holdPhase = static_cast<uint16_t>(old + (static_cast<uint32_t>(holdIncrement) & 0xFFFFu));
            // Samples on the upward crossing of half a cycle: an increment of 16384 samples every
            // fourth frame.
            if (old < 32768 && holdPhase >= 32768) {
                heldSample = fx::sat16(x >> 16);
                return x;
            }
            return static_cast<int64_t>(heldSample) * 65536;
        }
        case 2: {
            // Read before the step; the 16-bit phase keeps k within 0..2047.
            const int k = ringPhase >> 5;
            ringPhase = static_cast<uint16_t>(ringPhase + (static_cast<uint32_t>(ringIncrement) & 0xFFFFu));
            return fx::sat40(fx::wmul(x, t.s[k]) + (x >> 1));
        }
        default:
            return x;
    }
}

}  // namespace tavo
