#include "engine/chain/Click.h"

#include "engine/core/FixedPoint.h"
#include "engine/tone/ToneMath.h"

#include <algorithm>

namespace tavo {

namespace {

// Columns: level scale, b0, b1, a1, decay (per 2-frame tick), pulse length, chirp
// base, chirp sweep, chirp offset, sweep decay (per 16-frame tick).
// Types 0..8 filtered noise (N1..N9), 9..17 pulses (P1..P9), 18..26 high-passed
// pulses (PH1..PH9), 27..35 chirps (C1..C9).
constexpr Click::TypeTable kTable{{{
        {32767, 0, 5438, 27330, 32448, 0, 0, 0, 0, 0}, // 0 N1
        {27648, 0, 9974, 22794, 32384, 0, 0, 0, 0, 0}, // 1 N2
        {26624, 0, 13757, 19011, 32320, 0, 0, 0, 0, 0}, // 2 N3
        {25600, 32767, 0, 0, 32224, 0, 0, 0, 0, 0}, // 3 N4
        {24576, 31620, -31620, 30472, 32128, 0, 0, 0, 0, 0}, // 4 N5
        {26624, 30035, -30035, 27302, 32224, 0, 0, 0, 0, 0}, // 5 N6
        {28672, 27688, -27688, 22607, 32320, 0, 0, 0, 0, 0}, // 6 N7
        {30720, 20411, -20411, 8053, 32384, 0, 0, 0, 0, 0}, // 7 N8
        {32767, 14376, -14376, -4016, 32448, 0, 0, 0, 0, 0}, // 8 N9
        {32767, 32767, 0, 0, 0, 19, 0, 0, 0, 0}, // 9 P1
        {32767, 32767, 0, 0, 0, 15, 0, 0, 0, 0}, // 10 P2
        {32767, 32767, 0, 0, 0, 13, 0, 0, 0, 0}, // 11 P3
        {32767, 32767, 0, 0, 0, 11, 0, 0, 0, 0}, // 12 P4
        {32767, 32767, 0, 0, 0, 9, 0, 0, 0, 0}, // 13 P5
        {32767, 32767, 0, 0, 0, 7, 0, 0, 0, 0}, // 14 P6
        {32767, 32767, 0, 0, 0, 5, 0, 0, 0, 0}, // 15 P7
        {32767, 32767, 0, 0, 0, 3, 0, 0, 0, 0}, // 16 P8
        {32767, 32767, 0, 0, 0, 1, 0, 0, 0, 0}, // 17 P9
        {32767, 31345, -31345, 29922, 0, 19, 0, 0, 0, 0}, // 18 PH1
        {32767, 31209, -31209, 29650, 0, 15, 0, 0, 0, 0}, // 19 PH2
        {32767, 31075, -31075, 29381, 0, 13, 0, 0, 0, 0}, // 20 PH3
        {32767, 30941, -30941, 29114, 0, 11, 0, 0, 0, 0}, // 21 PH4
        {32767, 30809, -30809, 28849, 0, 9, 0, 0, 0, 0}, // 22 PH5
        {32767, 30677, -30677, 28586, 0, 7, 0, 0, 0, 0}, // 23 PH6
        {32767, 30547, -30547, 28326, 0, 5, 0, 0, 0, 0}, // 24 PH7
        {32767, 30417, -30417, 28067, 0, 3, 0, 0, 0, 0}, // 25 PH8
        {32767, 30289, -30289, 27810, 0, 1, 0, 0, 0, 0}, // 26 PH9
        {16384, 32767, 0, 0, 32640, 0, 344, 1377, 3441, 29696}, // 27 C1
        {16384, 32767, 0, 0, 32624, 0, 344, 2117, 3992, 29184}, // 28 C2
        {16384, 32767, 0, 0, 32608, 0, 344, 2856, 4543, 28672}, // 29 C3
        {16384, 32767, 0, 0, 32592, 0, 344, 4233, 5102, 28160}, // 30 C4
        {16384, 32767, 0, 0, 32576, 0, 344, 5610, 5661, 27648}, // 31 C5
        {16384, 32767, 0, 0, 32560, 0, 344, 8174, 5997, 27136}, // 32 C6
        {16384, 32767, 0, 0, 32544, 0, 344, 10737, 6332, 26624}, // 33 C7
        {16384, 32767, 0, 0, 32528, 0, 344, 15521, 5747, 26112}, // 34 C8
        {16384, 32767, 0, 0, 32512, 0, 344, 20305, 5162, 25600}, // 35 C9
}}};

}  // namespace

const Click::TypeTable& Click::types() { return kTable; }

void Click::set(int type_, int level_) {
    type = std::clamp(type_, 0, kTypes - 1);
    level = level_;
    noiseWeight = type <= 8 ? 32767 : 0;
    pulseWeight = (type >= 9 && type <= 26) ? 32767 : 0;
    chirpWeight = type >= 27 ? 32767 : 0;
    const Type& row = types().rows[static_cast<size_t>(type)];
    decay = row.decay;
    pulseLength = row.pulseLength;
    chirpBase = row.chirpBase;
    chirpSweep = row.chirpSweep;
    chirpOffset = row.chirpOffset;
    sweepDecay = row.sweepDecay;
    const int g = level == 50 ? 32767 : level * 655;
    const int e = fx::mul(fx::mul(g, g), row.levelScale);
    b1 = fx::mul(row.b1, e);
    b0 = fx::mul(row.b0, e);
    a1 = row.a1;
}

void Click::trigger(int v) {
    const int q = fx::mul(v, v);
    chirpAmplitude = fx::sat16(static_cast<int64_t>(chirpAmplitude) + fx::mul(chirpWeight, q));
    noiseAmplitude = fx::sat16(static_cast<int64_t>(noiseAmplitude) + fx::mul(noiseWeight, q));
    // (pulse weight x q x 2) reduced by 17 bits, round half to even.
    pulseValue = fx::sat16(tm::reduceBits(static_cast<int64_t>(pulseWeight) * q * 2, 17));
    pulseCounter = pulseLength;
    sweepEnvelope = 32767;
    const int64_t sum = fx::sat40(static_cast<int64_t>(chirpBase) * 65536 +
                                  static_cast<int64_t>(chirpSweep) * 65534);
    increment1 = fx::round16(sum);
    increment2 = fx::round16(fx::sat40(sum + static_cast<int64_t>(chirpOffset) * 65534));
    phase1 = 0;
    phase2 = 0;
    chirpSample = 0;
}

void Click::tickF16() {
    // The sweep only sets the chirp's increments, dead like its phases while the
    // chirp amplitude is 0; the next trigger restarts the sweep.
    if (chirpAmplitude == 0) return;
    sweepEnvelope = static_cast<int>((static_cast<int64_t>(sweepEnvelope) * sweepDecay) >> 15);
    const int64_t sum = fx::sat40(static_cast<int64_t>(chirpBase) * 65536 +
                                  static_cast<int64_t>(chirpSweep) * sweepEnvelope * 2);
    increment1 = fx::round16(sum);
    increment2 = fx::round16(fx::sat40(sum + static_cast<int64_t>(chirpOffset) * sweepEnvelope * 2));
}

}  // namespace tavo
