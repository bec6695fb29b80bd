// T-bridge tone model (model 6): a bridge struck by a pulse. Two sine
// oscillators (the fundamental and a second resonance) start about three times
// too high at each hit and fall back within half a cycle; the fundamental sounds
// with a two-part strike envelope, the second resonance with its own, both held
// for two nominal cycles before they decay.

#include <algorithm>

#include "engine/core/Tables.h"
#include "engine/tone/ToneChannel.h"
#include "engine/tone/ToneModelSupport.h"

namespace tavo {

namespace {

constexpr int kMinTime = 8;

// Frames per cycle of an increment (65535 for an increment of 0).
int32_t periodOf(int32_t inc) {
    const uint32_t d = static_cast<uint32_t>(inc) & 0xFFFFu;
    return d == 0 ? 65535 : static_cast<int32_t>(65535u / d);
}

}  // namespace

void ToneChannel::hitTBridge(int v) {
    TBridgeState& b = tbridge;
    const int32_t* V = ToneTables::get()->V;

    // 1, 2. Timbre, timbre envelope and velocity set the balance of the two resonances.
    const int x = round16(sat40(int64_t{amount50(settings.timbre)} * 65536 +
                                int64_t{amount50(settings.timbEnv)} * v * 2));
    const int idx = static_cast<int>(fx::reduce16(int64_t{x} * 100));
    b.balance = V[ToneTables::kTBridgeLevelA + idx];
    b.secondLevel = V[ToneTables::kTBridgeLevelB + idx];

    // 3. Both oscillators start swept up; the envelopes hold for a cycle's worth.
    b.sweep0 = b.sweep1 = 32767;
    b.hold0 = b.period0;
    b.hold1 = b.period1;

    // 4..6. The fundamental: a two-part strike.
    decLoWeights(v);
    const int w = pamt();
    const int e = b.exponent;
    strikeAtLevel(v, w, b.balance, e, b.env1, b.env2, b.phase0);

    // 7. The second resonance merges with what still sounds.
    const int c = mergePartial(b.env3, v >> 1, b.secondLevel, e, b.phase1, false);

    // 8.
    b.exponent = 0;
    b.level1 = hi(b.env1);
    b.level2 = hi(b.env2);
    b.level3 = c;
    recomputeTBridge(kDecay);
}

void ToneChannel::recomputeTBridge(int mask) {
    if ((mask & kDecay) == 0) return;
    TBridgeState& b = tbridge;
    const int32_t* W = Tables::get()->W;
    const int32_t* V = ToneTables::get()->V;
    const int32_t c = W[Tables::kDecayRate + settings.decay];
    const int32_t d = loRate();
    const int32_t a = W[Tables::kDecayScaled + settings.decay];
    const int32_t t = loTime();

    // 1..3. The fundamental's steps and rate.
    const uint32_t timeRate = static_cast<uint32_t>(V[ToneTables::kTimeRates + settings.decay]);
    b.step1 = fx::wordFit(wmul(static_cast<int64_t>(timeRate >> 1), b.level1));  // word's value
    b.step2 = blendedStep(b.level2, hiWeight, static_cast<int64_t>(static_cast<uint32_t>(c) >> 1), loWeight, d);
    b.rate2 = blendedDecayFactor(hiWeight, a, loWeight, t);

    // 4, 5. The second resonance decays by the timbre-decay ratio, four steps on.
    const DecayWords w = fourStepsOn(timbreDecayRatios(V, settings.timbDec), a, t, c, d, kMinTime);

    // 6, 7.
    b.step3 = blendedStep(b.level3, hiWeight, w.rateHi, loWeight, w.rateLo);
    b.rate3 = blendedDecayFactor(hiWeight, w.timeHi, loWeight, w.timeLo);
}

int64_t ToneChannel::processTBridge() {
    TBridgeState& b = tbridge;

    // 1, 2. The sweeps fall by their factors; this frame uses the amounts before.
    // A sweep is 0..32767 (32767 at a hit) and envPeakFactor gives 1..32764 for
    // every period (0 before the first 16-frame tick), so the products stay within
    // 0..32762 and need no 16-bit saturation; the increment products stay below
    // 2^33, so only the rounding's own 16-bit saturation can act.
    const int32_t old0 = b.sweep0;
    const int32_t old1 = b.sweep1;
    b.sweep0 = static_cast<int32_t>((int64_t{b.sweep0} * b.factor0 * 2) >> 16);
    b.sweep1 = static_cast<int32_t>((int64_t{b.sweep1} * b.factor1 * 2) >> 16);
    const int j0 = round16((int64_t{old0} * 4 + 65536) * inc[0]);
    const int j1 = round16((int64_t{old1} * 4 + 65536) * inc[1]);

    // 3.
    const int64_t y0 = tm::interpSine(b.phase0);
    b.phase0 = static_cast<uint16_t>(b.phase0 + j0);
    const int64_t y1 = tm::interpSine(b.phase1);
    b.phase1 = static_cast<uint16_t>(b.phase1 + j1);

    // 4..6. Sines within +-32767, levels within +-32768: |A| < 2^33, so no 40-bit
    // saturation acts and the two terms of y0 group into one product. The exponent
    // is 0..16 (0 at a hit, one more per renormalisation while at most 15).
    int64_t A = 2 * (y0 * (2 * int64_t{hi(b.env1)} + hi(b.env2)) + y1 * hi(b.env3));
    A >>= b.exponent;
    // |A >> 3| < 2^30, so its upper half is within 16 bits and, with gain 0..32767,
    // wmul is the plain product shifted by 15; times 4 it stays below 2^32.
    return (((A >> 3) * gain) >> 15) * 4;
}

void ToneChannel::tickTBridgeF2() {
    TBridgeState& b = tbridge;
    b.env1 = tm::decayLin(b.env1, b.step1);
    if (b.hold0 != 0) {
        --b.hold0;
    } else {
        b.env2 = tm::decayTick(b.env2, b.step2, b.rate2, settings.decayType == 1);
    }
    if (b.hold1 != 0) {
        --b.hold1;
    } else {
        b.env3 = tm::decayTick(b.env3, b.step3, b.rate3, settings.decayType == 1);
    }
}

void ToneChannel::tickTBridgeF16() {
    TBridgeState& b = tbridge;
    b.period0 = periodOf(inc[0]);
    b.factor0 = envPeakFactor(b.period0 >> 1);
    b.period1 = periodOf(inc[1]);
    b.factor1 = envPeakFactor(b.period1 >> 1);
}

void ToneChannel::renormTBridge() {
    TBridgeState& b = tbridge;
    if (b.exponent > 15 || hi(b.env1) > 0x3FFF || hi(b.env2) > 0x3FFF || hi(b.env3) > 0x3FFF) return;
    b.env1 = tm::upperDouble(b.env1);
    b.env2 = tm::upperDouble(b.env2);
    b.env3 = tm::upperDouble(b.env3);
    b.step1 = tm::wholeDouble(b.step1);
    b.step2 = tm::wholeDouble(b.step2);
    b.step3 = tm::wholeDouble(b.step3);
    ++b.exponent;
}

void ToneChannel::killTBridge() {
    tbridge.step1 = tbridge.step2 = tbridge.step3 = 0x00800000;
    tbridge.rate2 = tbridge.rate3 = 0x400;
}

void ToneChannel::enterTBridge() { tbridge.env1 = tbridge.env2 = tbridge.env3 = 0; }

}  // namespace tavo
