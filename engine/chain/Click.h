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

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/core/DoubleLanes.h"
#include "engine/core/FixedPoint.h"
#include "engine/core/Tables.h"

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

// The six channels' click filters stepped side by side: Click::process for all six
// at once, in lanes of doubles (one per channel) that the step takes two at a time
// in vector code. The engine's clicks run their ticks, triggers and settings as
// Clicks, through the lanes' calls of the same names (set, trigger, tickF2), which
// also copy the values process reads into the click's lane; it steps the lanes
// instead of calling process, so while it does, the lanes hold the filter state
// (output, lastSource) and the Clicks' copies of it are not used.
//
// Formats: every value is an integer, or an integer times 2^-15, held in a double:
// base is pulseValue + chirpAmplitude x chirpSample / 2^15, noiseAmp is
// noiseAmplitude / 2^15, b0, b1 and a1 are the coefficients / 2^15; last and out are
// the Q15 lastSource and output.
//
// Why the doubles give the bits of process: every product of process is below 2^31
// in magnitude and every sum below 2^33, so scaled by 2^-16 each is exact in a
// double's 53 bits (the scaling by a power of two is exact too), and the one rounding,
// round16's reduction by 16 bits with round half to even, is what adding and
// subtracting K = 1.5 x 2^52 + 32768 does under the default rounding mode (as in
// NoiseLanes.h). round16's saturation: the sum with K also tells whether the
// reduced value fits 16 bits; a frame where one does not is stepped again with
// the saturation (a min and a max), from the same states, as process does.
struct ClickLanes {
    static constexpr int kLanes = dlanes::kLanes;
    using Lanes = dlanes::Lanes;

    alignas(16) Lanes base{};
    alignas(16) Lanes noiseAmp{};
    alignas(16) Lanes b0{};
    alignas(16) Lanes b1{};
    alignas(16) Lanes a1{};
    alignas(16) Lanes last{};
    alignas(16) Lanes out{};
    // The outputs before the last step: the click samples the engine adds this frame.
    alignas(16) std::array<int32_t, kLanes> previous{};

    static constexpr double kRound = dlanes::kRoundBias + 32768.0;  // 1.5 x 2^52 + 32768
    static constexpr uint64_t kOutside = 0x0007FFFFFFFF0000u;        // mantissa bits 16..50

    // Every value of click c into lane i: the sources, the coefficients and the state.
    void load(int lane, const Click& c) {
        const auto i = static_cast<size_t>(lane);
        loadSources(lane, c);
        loadCoefs(lane, c);
        last[i] = c.lastSource;
        out[i] = c.output;
    }

    // Click::set of click c, with its coefficients copied into lane `lane`.
    void set(int lane, Click& c, int type, int level) {
        c.set(type, level);
        loadCoefs(lane, c);
    }

    // Click::trigger of click c, with its sources copied into lane `lane`.
    void trigger(int lane, Click& c, int v) {
        c.trigger(v);
        loadSources(lane, c);
    }

    // Click c's two-frame tick (Click::tickF2) with its lane kept up to date. A click
    // with no pulse and no chirp amplitude keeps them 0 through the tick and its
    // lane's base 0 (base changes only with them), so only its noise amplitude
    // decays; a silent one changes nothing.
    void tickF2(int lane, Click& c) {
        if ((c.pulseValue | c.chirpAmplitude) == 0) [[likely]] {
            if (c.noiseAmplitude == 0) return;
            c.noiseAmplitude = static_cast<int>((static_cast<int64_t>(c.noiseAmplitude) * c.decay) >> 15);
            noiseAmp[static_cast<size_t>(lane)] = c.noiseAmplitude / 32768.0;
            return;
        }
        c.tickF2();
        loadSources(lane, c);
    }

    // One frame of all six with this frame's noise words.
    void step(const std::array<int32_t, kLanes>& noise) {
        if (!stepFast(noise)) [[unlikely]] stepSaturating(noise);
    }

    // The same over the lane pairs whose bit is set in `pairs` (bit p: lanes 2p and
    // 2p + 1); the others are left as they are, which is their step when both of
    // their lanes rest (atRest).
    void stepPairs(const std::array<int32_t, kLanes>& noise, unsigned pairs) {
        if (!stepFast<true>(noise, pairs)) [[unlikely]] stepSaturating(noise);
    }

    // Click c in lane `lane` stands still: no pulse, chirp or noise amplitude and no
    // pulse count left, its lane's sources 0, and its filter settled on that input of
    // 0 (last 0, and the output one step gives is the output it holds, at 0 or at a
    // point its rounding holds), so every frame adds the same click (`previous`).
    bool atRest(int lane, const Click& c) const {
        const auto i = static_cast<size_t>(lane);
        if ((c.pulseValue | c.chirpAmplitude | c.noiseAmplitude | c.pulseCounter) != 0) return false;
        if (base[i] != 0.0 || noiseAmp[i] != 0.0 || last[i] != 0.0 || previous[i] != out[i]) return false;
        const double y = std::min(std::max(((a1[i] * out[i]) + kRound) - kRound, -32768.0), 32767.0);
        return y == out[i];
    }

private:
    using V2 = dlanes::V2;
    using U2 = dlanes::U2;

    // The values the ticks and triggers change: pulse, chirp and noise amplitudes.
    void loadSources(int lane, const Click& c) {
        const auto i = static_cast<size_t>(lane);
        // pulseValue x 2^15 + chirpAmplitude x chirpSample: both terms below 2^30 in magnitude.
        const int64_t b = static_cast<int64_t>(c.pulseValue) * 32768 + static_cast<int64_t>(c.chirpAmplitude) * c.chirpSample;
        base[i] = static_cast<double>(b) / 32768.0;
        noiseAmp[i] = c.noiseAmplitude / 32768.0;
    }

    // The coefficients (after Click::set).
    void loadCoefs(int lane, const Click& c) {
        const auto i = static_cast<size_t>(lane);
        b0[i] = c.b0 / 32768.0;
        b1[i] = c.b1 / 32768.0;
        a1[i] = c.a1 / 32768.0;
    }

    // The frame without saturation; false (and nothing changed) when a saturation
    // would have acted.
    template <bool kMasked = false>
    bool stepFast(const std::array<int32_t, kLanes>& noise, unsigned pairs = 7) {
        ClickLanes& l = *std::assume_aligned<16>(this);
        const V2 k = {kRound, kRound};
        U2 o = {0, 0};
        V2 c[3], y[3];
        for (size_t p = 0; p < 3; ++p) {
            if constexpr (kMasked) {
                if (((pairs >> p) & 1u) == 0) continue;
            }
            const V2 n = {static_cast<double>(noise[2 * p]), static_cast<double>(noise[2 * p + 1])};
            const V2 u = (dlanes::load(l.base, p) + dlanes::load(l.noiseAmp, p) * n) + k;
            o |= std::bit_cast<U2>(u);
            c[p] = u - k;
            const V2 feed = dlanes::load(l.b1, p) * dlanes::load(l.last, p) + dlanes::load(l.b0, p) * c[p];
            const V2 w = (feed + dlanes::load(l.a1, p) * dlanes::load(l.out, p)) + k;
            o |= std::bit_cast<U2>(w);
            y[p] = w - k;
        }
        if (((o[0] | o[1]) & kOutside) != 0) return false;
        for (size_t p = 0; p < 3; ++p) {
            if constexpr (kMasked) {
                if (((pairs >> p) & 1u) == 0) continue;
            }
            const V2 old = dlanes::load(l.out, p);
            l.previous[2 * p] = static_cast<int32_t>(old[0]);
            l.previous[2 * p + 1] = static_cast<int32_t>(old[1]);
            dlanes::store(l.last, p, c[p]);
            dlanes::store(l.out, p, y[p]);
        }
        return true;
    }

    [[gnu::noinline]] void stepSaturating(const std::array<int32_t, kLanes>& noise) {
        auto round16 = [](double v) { return std::min(std::max((v + kRound) - kRound, -32768.0), 32767.0); };
        for (size_t i = 0; i < kLanes; ++i) {
            const double c = round16(base[i] + noiseAmp[i] * noise[i]);
            const double y = round16((b1[i] * last[i] + b0[i] * c) + a1[i] * out[i]);
            previous[i] = static_cast<int32_t>(out[i]);
            last[i] = c;
            out[i] = y;
        }
    }
};

}  // namespace tavo
