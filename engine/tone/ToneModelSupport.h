#pragma once
// Helpers shared by the tone model sources (AnalogModel.cpp, TBridgeModel.cpp,
// RingModel.cpp, FmModel.cpp, CymbalModel.cpp, HarmonicBankModel.cpp). Internal:
// only those sources include it; it brings the fixed-point operations they use
// into namespace tavo unqualified.
//
// Formats: velocity words and envelope levels are Q15, envelope words 32-bit (hi
// the level); a setting 0..50 becomes a Q15 amount (amount50); a rate word is a
// 16.16 word (upper half whole level steps per envelope tick, lower half the
// fraction), at most kMaxRate.
//
// Rates: amount50, timbreDecayIndex and timbreDecayFactor run in tick groups, doublePartials on the
// F256 tick, hitLevel, the strikes and mergePartial at a hit, the rate and
// decay-word helpers at a hit or a parameter change. Everything is inline
// (constexpr where it can be), so a call costs what the code it names costs.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "engine/core/FixedPoint.h"
#include "engine/core/Tables.h"
#include "engine/tone/ToneMath.h"
#include "engine/tone/ToneTables.h"

namespace tavo {

using fx::hi;
using fx::mul;
using fx::round16;
using fx::sat16;
using fx::sat40;
using fx::wmul;
using fx::word;
using fx::wrap16;

// The largest rate word of the T-bridge and bank envelopes: 0x89A8C2, about 137.7
// level steps per tick.
inline constexpr int32_t kMaxRate = 9021634;

// A setting 0..50 as a Q15 amount: 655 per step, 32767 at 50.
constexpr int32_t amount50(int p) { return p >= 50 ? 32767 : p * 655; }

// A rate word from a scaled 16-bit value: the value read unsigned, times 512
// (1/128 step per unit), at most kMaxRate; so negative values give the maximum.
constexpr int32_t rateWord(int x) {
    return static_cast<int32_t>(std::min<int64_t>(int64_t{static_cast<uint16_t>(x)} * 512, kMaxRate));
}

// The level an envelope standing at `level` takes at a hit of velocity word v: v,
// or, when it stands above v, level + v / 4 (rounded, saturated to Q15).
constexpr int32_t hitLevel(int32_t level, int v) {
    return v < level ? round16(sat40(int64_t{level} * 65536 + int64_t{v} * 16384)) : v;
}

// x x R / 65536 for a 32-bit rate word R read unsigned, in the two-part form of the
// envelope rates: x times bits 16..1 of R over 2^15, plus 2 x times bits 31..17
// (bit 0 of R drops out). Not saturated.
constexpr int64_t rateProduct(int64_t x, int32_t rate) {
    const uint32_t r = static_cast<uint32_t>(rate);
    return ((x * ((r >> 1) & 0xFFFF)) >> 15) + x * (r >> 17) * 2;
}

// The linear rate word of an envelope starting at level `start` (Q15) whose decay
// blends the decay rate word `rate` and the dec_lo rate word `loRate` by the hit's
// Q15 weights (the analog family's and the FM models' env2, per 2-frame tick).
constexpr int32_t blendedRate(int32_t start, int32_t hiWeight, int32_t rate, int32_t loWeight, int32_t loRate) {
    // fx::wordFit gives word's value for any sum, with one test while it fits 32 bits.
    return fx::wordFit(rateProduct(mul(start, hiWeight), rate) + rateProduct(mul(start, loWeight), loRate));
}

// The exponential decay factor of the decay time `time` and the dec_lo time
// `loTime` blended by the hit's Q15 weights: the blend reduced by `bits` with
// round half to even and clamped to 0..32767. 16 bits for a 2-frame envelope tick
// (the analog family's and the FM models' env2, the two-partial bank, the
// T-bridge), 17 for a 4-frame one (the sixteen-partial bank, the ring).
inline int32_t blendedDecayFactor(int32_t hiWeight, int32_t time, int32_t loWeight, int32_t loTime, int bits = 16) {
    const int64_t t = tm::reduceBits(sat40(2 * (int64_t{hiWeight} * time + int64_t{loWeight} * loTime)), bits);
    return tm::decayFactor(static_cast<int>(std::clamp<int64_t>(t, 0, 32767)));
}

// The linear step word of an envelope at `level` (Q15) whose decay blends the rate
// words rateHi (decay) and rateLo (dec_lo) by the hit's Q15 weights (the bank,
// T-bridge and ring envelopes).
constexpr int32_t blendedStep(int32_t level, int32_t hiWeight, int64_t rateHi, int32_t loWeight, int64_t rateLo) {
    return fx::wordFit(sat40(wmul(rateHi, mul(level, hiWeight)) + wmul(rateLo, mul(level, loWeight))));
}

// blendedStep for rate words held in 32 bits (the bank's rate arrays). For a 32-bit
// x and a Q15 factor g, wmul(x, g) is (x g) >> 15 exactly: the upper half of x is a
// 16-bit value already, so its saturation cannot act, the sum stays below 2^31 +
// 2^16, and floor(lo g / 2^15) + 2 hi g is floor(x g / 2^15). The two products
// together stay below 2^33, within 40 bits. Same result as blendedStep.
constexpr int32_t blendedStep32(int32_t level, int32_t hiWeight, int32_t rateHi, int32_t loWeight, int32_t rateLo) {
    return word(((int64_t{rateHi} * mul(level, hiWeight)) >> 15) + ((int64_t{rateLo} * mul(level, loWeight)) >> 15));
}

// blendedStep32 for a level of 16 bits and the dec_lo weights of a hit (each 0..32767,
// as tm::decLoWeights gives them): |2 level weight| <= 2^31 - 2^16, so mul's reduction
// stays within -32767..32767 and its saturation cannot act. Same result as blendedStep32
// (and so as blendedStep for rate words of 32 bits).
constexpr int32_t hitStep32(int32_t level, int32_t hiWeight, int32_t rateHi, int32_t loWeight, int32_t rateLo) {
    const int64_t mh = fx::reduce16(int64_t{level} * hiWeight * 2);
    const int64_t ml = fx::reduce16(int64_t{level} * loWeight * 2);
    // fx::wordFit: word's value for any sum, with one test while the sum fits 32 bits
    // (the rate words of the partials above 0 keep it below 2^25).
    return fx::wordFit(((int64_t{rateHi} * mh) >> 15) + ((int64_t{rateLo} * ml) >> 15));
}

// The reciprocal-table position of a timbre decay time word r: r / 32 rounded half
// to even, saturated to 16 bits. The models that tick every 2nd frame read the
// table at half this position.
constexpr int32_t timbreDecayIndex(int32_t r) {
    return sat16((r >> 5) + (((r & 31) >= 17 || (r & 63) == 48) ? 1 : 0));
}

// The exponential decay factor of a timbre envelope per envelope tick for setting
// timbDec (0..50): the reciprocal table at timbreDecayIndex of the decay time word,
// or at half that position for a model whose envelope ticks every 2nd frame. Only
// its lower 16 bits are used (tm::decayExp).
inline int32_t timbreDecayFactor(int timbDec, bool everySecondFrame) {
    const int32_t* W = Tables::get()->W;
    const int32_t i = timbreDecayIndex(W[Tables::kDecayScaled + timbDec]);
    return W[Tables::kReciprocal + (everySecondFrame ? i >> 1 : i)];
}

// The timbre-decay ratios of setting timbDec (0..50) as RunningProduct step pairs
// (exponent, Q15 mantissa): the time ratio (pe, pm) and its reciprocal, the rate
// ratio (qe, qm). V is the tone table.
struct TimbreDecayRatios {
    int pe, pm, qe, qm;
};
inline TimbreDecayRatios timbreDecayRatios(const int32_t* V, int timbDec) {
    return {V[ToneTables::kTimbDecWords + 2 * timbDec], V[ToneTables::kTimbDecWords + 1 + 2 * timbDec],
            V[ToneTables::kTimbDecRecip + 2 * timbDec], V[ToneTables::kTimbDecRecip + 1 + 2 * timbDec]};
}

// The decay words of an envelope four timbre-decay steps above the fundamental's
// (the bank pair's second partial, the T-bridge's second resonance): the decay
// times a (decay) and t (dec_lo) scaled by the time ratio, at least minTime; the
// rate words c (decay) and d (dec_lo) scaled by the rate ratio (from c / 1024 and
// d / 512, read unsigned).
struct DecayWords {
    int32_t timeHi, timeLo, rateHi, rateLo;
};
inline DecayWords fourStepsOn(const TimbreDecayRatios& r, int32_t a, int32_t t, int32_t c, int32_t d,
                              int32_t minTime) {
    tm::RunningProduct g, f;
    for (int i = 0; i < 4; ++i) {
        g.step(r.pe, r.pm);
        f.step(r.qe, r.qm);
    }
    return {std::max(minTime, tm::pfscale(wrap16(a), g.g, g.e)),
            std::max(minTime, tm::pfscale(wrap16(t), g.g, g.e)),
            rateWord(tm::pfscale(wrap16(static_cast<uint32_t>(c) >> 10), f.g, f.e)),
            rateWord(tm::pfscale(wrap16(static_cast<uint32_t>(d) >> 9), f.g, f.e))};
}

// A hit on the one two-part envelope of the sine (model 0) and the FM chain (model 8),
// for any state record with env1, env2, envShift, env1Start and env2Start: strikes
// with velocity word v and strike amount w on a base of v / 2, merging with what
// still sounds (envShift becomes 0; phase moves with the merge), and keeps the new
// levels as the start levels.
template <typename State>
void strikeEnvelopePair(State& s, int v, int32_t w, uint16_t& phase) {
    const int32_t cap = round16(sat40(int64_t{131068} * w + 2147418112) >> 2);
    int shift = s.envShift;
    tm::strike(v, w, int64_t{v >> 1} * 65536, s.env1, s.env2, shift, phase, cap);
    s.envShift = shift;
    s.env1Start = hi(s.env1);
    s.env2Start = hi(s.env2);
}

// The two-part strike of the bank, T-bridge and ring models: env1 and env2 restart
// with velocity word v and strike amount w on a base of level (Q15) x v / 2, capped
// by tm::strikeCap, merging with what still sounds read at exponent e.
inline void strikeAtLevel(int v, int32_t w, int level, int e, tm::Env32& env1, tm::Env32& env2,
                          uint16_t& phase) {
    int shift = e;
    tm::strike(v, w, int64_t{level} * (v >> 1) * 2, env1, env2, shift, phase, tm::strikeCap(level, w));
}

// The F256 doubling of the bank's and the ring's envelopes, for a state record with
// env1, step1 and equal arrays env and step: every envelope word doubled in its
// upper half, every step word as a whole word.
template <typename State>
void doublePartials(State& s) {
    s.env1 = tm::upperDouble(s.env1);
    s.step1 = tm::wholeDouble(s.step1);
    for (std::size_t k = 0; k < s.env.size(); ++k) {
        s.env[k] = tm::upperDouble(s.env[k]);
        s.step[k] = tm::wholeDouble(s.step[k]);
    }
}

// A partial's new level at a hit, gain (Q15) of half the velocity word `half`,
// merged with what the partial still sounds at exponent e (tm::merge, `full` for
// the fine phase reading); sets it as the upper half of env and returns it.
inline int mergePartial(tm::Env32& env, int half, int gain, int e, uint16_t& phase, bool full) {
    const int d = std::min(round16(int64_t{half} * gain * 2), 32767);
    const int current = tm::presentLevel(env, e);
    const int level = full ? tm::mergeUncapped<true>(d, current, phase) : tm::mergeUncapped<false>(d, current, phase);
    env = tm::withHi(env, level);
    return level;
}

}  // namespace tavo
