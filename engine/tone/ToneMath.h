#pragma once
// Arithmetic shared by the tone models of a tone channel.
//
// Formats: amplitudes and levels are Q15 (signed 16-bit values held in int);
// phases are unsigned 16-bit (65536 per cycle); envelope words (Env32) are 32-bit
// words whose upper half is a Q15 level and whose lower half a fraction below it;
// products are formed in 64-bit integers and saturated to 40 bits (sat40) where
// they are reduced further. All of these run at a hit or in a tick group, except
// interpSine, which the models call every frame.

#include "engine/core/FixedPoint.h"
#include "engine/core/Tables.h"
#include "engine/tone/ToneTables.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>

namespace tavo::tm {

// A 32-bit envelope word: hi() the Q15 level, lo() a fraction.
using Env32 = int32_t;

// How many of bits 14..0, from bit 14 down to the first that differs, equal bit
// 15 (only the low 16 bits of x matter): 0..15.
int nsb(int x);

// Adds a sine of amplitude target to a running sine of amplitude current and
// phase `phase`, returns the amplitude of the sum (at most cap, at least 1) and
// moves phase so that the output does not jump. full selects the fine phase
// reading of the bank's upper partials and the ring model.
int merge(int target, int current, uint16_t& phase, int cap, bool full);

// merge's body, with `full` fixed where it is used: merge itself, and inline for the
// partials of a hit (mergeUncapped).
template <bool Full>
inline int mergeWith(int target, int current, uint16_t& phase, int cap) {
    const uint16_t oldPhase = phase;
    const int16_t phaseS = static_cast<int16_t>(oldPhase);

    int d = fx::wrap16(static_cast<int64_t>(target) - current);
    if (d < 0) d = -d - 1;
    const int w = fx::wrap16(static_cast<int64_t>(target) + current - d);

    uint32_t k;
    if constexpr (Full) {
        const uint32_t word =
            static_cast<uint32_t>(oldPhase) * 65536u - static_cast<uint32_t>(static_cast<int32_t>(phaseS));
        k = word >> 22;
    } else {
        k = static_cast<uint32_t>(static_cast<uint16_t>(phaseS >> 1)) >> 6;
    }
    const int16_t* s = Tables::get()->s;
    int u = s[512 + k];
    if (u < 0) u = -u - 1;

    // d is 0..32767, u 0..32767 and w a 16-bit value, so the sum stays below 2^32 in
    // magnitude: the 40-bit saturation of the sum cannot act.
    int R = fx::round16(static_cast<int64_t>(d) * 65536 + int64_t{2} * u * w);
    R = std::min(R, static_cast<int>(fx::wrap16(cap)));
    if (R == 0) R = 1;

    const int y = fx::round16(int64_t{2} * s[oldPhase >> 5] * current);

    // ratioQ15(y, R) in 32-bit unsigned arithmetic: |y| <= 32768, so |y| x 32768 <=
    // 2^30, and 1 <= |R| <= 32768. Same quotient.
    const uint32_t ya = static_cast<uint32_t>(y < 0 ? -y : y);
    const uint32_t ra = static_cast<uint32_t>(R < 0 ? -R : R);
    const int32_t qa = static_cast<int32_t>((ya << 15) / ra);
    const int32_t q = ((y < 0) != (R < 0)) ? -qa : qa;
    const int j = (q >= -32768 && q <= 32767) ? (q >> 6) + 512 : 1023;
    int J = ToneTables::get()->V[ToneTables::kArcsine + j];

    if ((Full || current >= 261) && (phaseS >= 16384 || phaseS <= -16385)) {
        J = J >= 0 ? 32767 - J : -32768 - J;
    }
    // The arcsine table holds -16384..16383 (asin of -1 .. 511/512 in 1/65536 cycle),
    // and both reflections keep such a value within 16 bits: merge's sat16 of J
    // cannot act.
    phase = static_cast<uint16_t>(J);
    return R;
}

// merge with cap 32767 and `full` fixed, inline (the partials of the bank and ring
// models and the T-bridge's third envelope at a hit).
template <bool Full>
inline int mergeUncapped(int target, int current, uint16_t& phase) {
    return mergeWith<Full>(target, current, phase, 32767);
}

// Restarts a two-part envelope (env1 counted twice) with a hit of velocity word v
// and strike amount `amount` on top of `base` (a 40-bit value), merging with
// what still sounds (read at the renormalisation count `shift`, which becomes 0).
// Writes only the upper halves of env1 and env2.
void strike(int v, int amount, int64_t base, Env32& env1, Env32& env2, int& shift, uint16_t& phase,
            int cap);

// Strike amount of the punch setting: 0, 6759, 16384, 32767, 0, 0 for punch
// 0..5; any other value gives 0.
int punchAmount(int punch);

// The dec_lo weights (Q15) of a hit with velocity word v.
struct DecLoWeights {
    int hiWeight;
    int loWeight;
};
DecLoWeights decLoWeights(int decLo, int v);

// The dec_lo decay time and rate words of loIndex (decLo - 1 of the last
// non-zero decLo, -1 before any): 0 and 0x7FFFFFFF when loIndex < 0.
int32_t loTime(int loIndex);
int32_t loRate(int loIndex);

// A running product of ratio mantissas with its 16-bit exponent; it starts at
// 16384 with exponent -1, which stands for 1.
struct RunningProduct {
    int g = 16384;
    int e = -1;
    // One step with the ratio pair (pe, pm): g = pfmul(g, pm), e += pe + nsb(pm) + nsb(g).
    void step(int pe, int pm);
    // step for g >= 0 and pm >= 0 with both counts known (P = nsb(pm), Q = nsb(g)),
    // inline: a hit of the sixteen-partial bank runs it for every rolled-off partial.
    // g and pm shifted left by their counts are then at most 32767 (a value with n
    // leading zeros among bits 14..0 stays below 2^15 shifted by n), so no 40-bit
    // saturation of pfmul can act, one shift by P + Q is its two shifts, and
    // 2 g pm 2^(P + Q) <= 2 x 32767^2 < 2^31 - 2^16 rounds within 16 bits: reduce16 is
    // round16 there. g stays >= 0. Same g and e as step.
    void stepNonNeg(int pe, int pm, int P, int Q) {
        g = static_cast<int>(fx::reduce16(fx::shl64(int64_t{g} * 2 * pm, P + Q)));
        e = fx::wrap16(static_cast<int64_t>(e) + pe + P + Q);
    }
    // nsb (below), inline.
    static int nsbShort(int x) {
        const uint32_t v = static_cast<uint32_t>(x) & 0xFFFFu;
        const uint32_t y = (v ^ (0u - (v >> 15))) & 0x7FFFu;
        return 15 - static_cast<int>(std::bit_width(y));
    }
};

// pfmul(g, pm): g x pm as a normalised Q15 mantissa (the exponent gains
// nsb(pm) + nsb(g)).
int pfmul(int g, int pm);

// pfscale(a, g, e): round16(2 a g shifted right by e, clamped to -16..16;
// shifted left and saturated when e < 0).
int pfscale(int a, int g, int e);

// pfscale for a, g >= 0 of 16 bits (2 a g < 2^31 - 2^16): for e >= 0 the shifted
// product rounds within 16 bits, so reduce16 is round16 there. Same value as pfscale.
inline int pfscaleNonNeg(int a, int g, int e) {
    if (e >= 0) return static_cast<int>(fx::reduce16((int64_t{2} * a * g) >> std::min(e, 16)));
    return pfscale(a, g, e);
}

// The linearly interpolated sine of a 16-bit phase (Q15), in 32-bit arithmetic:
// s[i] + (((phase & 31) x 2048 x (s[i + 1] - s[i])) >> 16) with i = phase >> 5.
// Inline: the models call it every frame.
inline int interpSine(uint16_t phase) {
    const Tables& tb = *Tables::get();
    const int i = phase >> 5;
    const int32_t diff = fx::wrap16(int64_t{tb.s[i + 1]} - tb.s[i]);
    return tb.s[i] + ((((phase & 31) * 2048) * diff) >> 16);
}

// interpSine on a sine table s the caller already holds (Tables::s), so a frame
// function that also reads the table itself passes the initialisation guard once.
inline int interpSine(const int16_t* s, uint16_t phase) {
    const int i = phase >> 5;
    const int32_t diff = fx::wrap16(int64_t{s[i + 1]} - s[i]);
    return s[i] + ((((phase & 31) * 2048) * diff) >> 16);
}

// The exponential decay factor of a decay time u (0..32767): the reciprocal table
// interpolated at u, W[1992 + (u >> 5)] + (((u & 31) x 2048 x dW) >> 16) with dW the
// difference of the neighbouring words as a signed 16-bit value. Only its lower
// 16 bits are used by the envelopes.
int32_t decayFactor(int u);

// env - (env >> 16, unsigned) x (rate & 0xFFFF), in wrapping 32-bit arithmetic.
// Inline: the bank models call it for every partial every few frames.
inline Env32 decayExp(Env32 env, int32_t rate) {
    const uint32_t e = static_cast<uint32_t>(env);
    return static_cast<Env32>(e - (e >> 16) * (static_cast<uint32_t>(rate) & 0xFFFFu));
}

// env - step; a negative result keeps only its lower 16 bits (the level stops at 0).
inline Env32 decayLin(Env32 env, int32_t step) {
    const int32_t r = fx::wrapSub(env, step);
    return r < 0 ? (r & 0xFFFF) : r;
}

// One envelope tick of a model's decay type: decayLin by step when linear (decay
// type 1), else decayExp by rate.
inline Env32 decayTick(Env32 env, int32_t step, int32_t rate, bool linear) {
    return linear ? decayLin(env, step) : decayExp(env, rate);
}

// The F256 renormalisation doublings.
// Upper doubling: hi doubled (wrapping), lo kept.
Env32 upperDouble(Env32 x);
// Whole doubling: x << 1 with the new upper half saturated (computed from x >> 15).
int32_t wholeDouble(int32_t x);
// Small doubling: a 16-bit amplitude held in 32 bits doubled, (x << 17) >> 16.
int32_t smallDouble(int32_t x);

// A value shifted right by min(shift, 16), or for shift < 0 left by min(-shift, 16)
// and saturated to 40 bits: the exponent step of the renormalised models.
int64_t shiftByExponent(int64_t v, int shift);

// The upper half of a word as unsigned 16 bits, shifted right by e (by 0 when e is
// negative); 0 when e > 15 (e >= 16). The present level of a renormalised envelope
// word. Inline: the bank models read it for every partial at a hit.
inline int presentLevel(Env32 env, int e) {
    if (e > 15) return 0;
    return static_cast<int>((static_cast<uint32_t>(env) >> 16) >> (e < 0 ? 0 : e));
}

// |a| x 32768 / |b|, truncated, with the sign of a x b (b != 0): the Q15 ratio of
// an old level to a new one at a merge.
inline int64_t ratioQ15(int64_t a, int64_t b) {
    const int64_t q = (std::llabs(a) * 32768) / std::llabs(b);
    return ((a < 0) != (b < 0)) ? -q : q;
}

// p reduced by n bits (1..62) with round half to even on the dropped bits (no saturation).
int64_t reduceBits(int64_t p, int n);

// The strike cap of the bank, T-bridge and ring models: ((level + 2 amount) x
// 65534, saturated to 40 bits) reduced by 18 bits, saturated to 16 bits.
int strikeCap(int level, int amount);

// Sets the upper half of an envelope word, keeping its lower half.
inline Env32 withHi(Env32 env, int level) {
    return static_cast<Env32>((static_cast<uint32_t>(level) << 16) | (static_cast<uint32_t>(env) & 0xFFFFu));
}

}  // namespace tavo::tm
