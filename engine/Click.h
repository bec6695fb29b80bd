#pragma once
// The click generator of one channel: a short transient at the start of a hit,
// filtered noise, a plain or high-passed rectangular pulse, or a falling two-tone
// chirp, through a first-order filter whose gain follows click_level.
//
// Formats: hit levels, amplitudes, samples and coefficients are Q15; the chirp
// phases are 16-bit (1/65536 cycle), advanced per 2-frame tick. The output field is
// the Q15 click sample that the engine adds (times 2^16) to the next frame's chain.
// Runs: process once per engine frame, tickF2 / tickF4 / tickF16 on the engine's
// tick groups, set and trigger at every hit and echo start.

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/FixedPoint.h"
#include "engine/Tables.h"

namespace tavo {

class Click {
public:
    // One row of the click type table.
    struct Type {
        int levelScale, b0, b1, a1, decay, pulseLength, chirpBase, chirpSweep, chirpOffset,
            sweepDecay;
    };
    struct TypeTable {
        std::array<Type, 36> rows;
    };
    static constexpr int kTypes = 36;
    // The process-wide constant table of the 36 click types.
    static const TypeTable& types();

    // type 0..35, level 0..50; the running state is unchanged.
    void set(int type, int level);
    // Starts a click with the Q15 hit level v.
    void trigger(int v);
    // One frame; noise is the channel's noise word of this frame.
    void process(int noise);
    void tickF2();
    void tickF4();
    void tickF16();

    int type = 0;
    int level = 0;
    int noiseWeight = 0;
    int pulseWeight = 0;
    int chirpWeight = 0;
    int decay = 0;
    int pulseLength = 0;
    int chirpBase = 0;
    int chirpSweep = 0;
    int chirpOffset = 0;
    int sweepDecay = 0;
    int b0 = 0;
    int b1 = 0;
    int a1 = 0;
    int chirpAmplitude = 0;
    int noiseAmplitude = 0;
    int lastSource = 0;
    int output = 0;
    int pulseValue = 0;
    int pulseCounter = 0;
    int sweepEnvelope = 0;
    int increment1 = 0;
    int increment2 = 0;
    int phase1 = 0;
    int phase2 = 0;
    int chirpSample = 0;
};

// Inline: the engine calls it for every channel every frame.
inline void Click::process(int noise) {
    // No pulse, no source amplitude and nothing left in the filter: the frame would
    // compute 0 from 0 and leave every field as it is (a click is mostly silent).
    if ((pulseValue | chirpAmplitude | noiseAmplitude | lastSource | output) == 0) return;
    // Every factor here is a 16-bit value (the amplitudes, pulse and coefficients
    // are saturated, decayed or taken from the type table, within +-32767; the
    // samples are Q15), so the sums stay below 2^33 and no 40-bit saturation acts.
    int64_t acc = static_cast<int64_t>(pulseValue) * 65536;
    acc += static_cast<int64_t>(chirpAmplitude) * chirpSample * 2;
    acc += static_cast<int64_t>(noiseAmplitude) * noise * 2;
    const int c = fx::round16(acc);
    int64_t f = (static_cast<int64_t>(b1) * lastSource + static_cast<int64_t>(b0) * c) * 2;
    f += static_cast<int64_t>(a1) * output * 2;
    output = fx::round16(f);
    lastSource = c;
}

// Inline: the engine runs them for every channel on their tick groups.
inline void Click::tickF2() {
    if ((pulseCounter & 1) == 0) pulseValue = 0;
    chirpAmplitude = static_cast<int>((static_cast<int64_t>(chirpAmplitude) * decay) >> 15);
    noiseAmplitude = static_cast<int>((static_cast<int64_t>(noiseAmplitude) * decay) >> 15);
    // The chirp reaches the output only through its amplitude, and an amplitude of 0
    // stays 0 until the next trigger, which restarts phases and sample: a silent
    // chirp is not advanced.
    if (chirpAmplitude == 0) return;
    const Tables& t = *Tables::get();
    const int s = t.s[phase1 >> 5] + t.s[phase2 >> 5];
    chirpSample = (s & 3) == 3 ? (s >> 1) + 1 : s >> 1;
    phase1 = (phase1 + increment1) & 0xFFFF;
    phase2 = (phase2 + increment2) & 0xFFFF;
}

inline void Click::tickF4() { pulseCounter = pulseCounter >= 2 ? pulseCounter - 2 : 0; }

}  // namespace tavo
