// FM tone models. FM chain (model 8): modulator A frequency-modulates modulator B,
// whose smoothed and differentiated output moves one carrier under a struck
// two-part envelope. FM stack (model 9): three modulator-carrier pairs at fixed or
// spectra-dependent ratios, each carrier with its own two-part envelope, summed.
// The modulation depth of both follows timbre, timb_env and a decaying timbre
// envelope.

#include "engine/ToneChannel.h"

#include <algorithm>

#include "engine/Tables.h"
#include "engine/ToneModelSupport.h"
#include "engine/ToneTables.h"

namespace tavo {

namespace {

// Chain ratios and depths k0..k4 by wave: code 28, code 32, any other (33). k1 is unused.
constexpr int32_t kC[3][5] = {
    {0, 32767, 0, 16384, 0},
    {8192, 32767, 16384, 0, 32767},
    {8192, 32767, 24576, 16384, 0},
};

// A hit on the timbre envelope: it jumps to v, or by v/4 when it stands above v.
int32_t timbreHit(int32_t env, int v) {
    return tm::withHi(env, hitLevel(hi(env), v));
}

}  // namespace

FmStackRatios fmStackRatios(int code, int spectra) {
    const int32_t semitones = ToneTables::get()->V[ToneTables::kSemitoneRatio + std::clamp(spectra, 0, 99)];
    // The first value is the modulator ratio, and 1024 stands for 1 because processFmStack
    // multiplies it by 64 against a unit of 65536. From spectra 0 to 99 the second value rises
    // from 33536 to 96896 and the third falls from 129536 to 2816.
    if (code == 31)
        return {1024, 4 * int64_t{wrap16(160 * spectra + 8384)}, 4 * int64_t{~wrap16(320 * spectra - 32385)}};
    if (code == 29) return {semitones, 66108, 64412};
    return {semitones, 94108, 24412};
}

// Works from the levels stored at the last hit, not from where the envelopes stand now, so a decay
// change during a note gives the rates that hit would have had with the new setting.
void ToneChannel::recomputeFm(int mask) {
    if ((mask & kDecay) == 0) return;
    const int32_t* V = ToneTables::get()->V;
    const int32_t* W = Tables::get()->W;
    const int32_t ramp = V[ToneTables::kTimeRates + settings.decay];
    const int32_t rate = W[Tables::kDecayRate + settings.decay];
    const int32_t lr = loRate();
    auto pairRates = [&](int32_t env1Start, int32_t env2Start, int32_t& rate1, int32_t& rate2) {
        rate1 = word(sat40(rateProduct(env1Start, ramp)));
        rate2 = blendedRate(env2Start, hiWeight, rate, loWeight, lr);
    };
    // This factor does not depend on the struck level, so the three stack pairs share one, while
    // rate1 and rate2 are kept per pair.
    const int32_t rate3 = blendedDecayFactor(hiWeight, W[Tables::kDecayScaled + settings.decay], loWeight, loTime());

    if (model == ToneModel::FmChain) {
        FmChainState& f = fmChain;
        pairRates(f.env1Start, f.env2Start, f.rate1, f.rate2);
        f.rate3 = rate3;
    } else {
        FmStackState& f = fmStack;
        for (size_t i = 0; i < 3; ++i) pairRates(f.env1Start[i], f.env2Start[i], f.rate1[i], f.rate2[i]);
        f.rate3 = rate3;
    }
}

void ToneChannel::hitFm(int v, ToneRandom& random, int channel) {
    const int32_t w = pamt();
    if (model == ToneModel::FmChain) {
        FmChainState& f = fmChain;
        f.timbEnvLevel = timbreHit(f.timbEnvLevel, v);
        decLoWeights(v);
        strikeEnvelopePair(f, v, w, f.phaseC);
        recomputeFm(kDecay);
        return;
    }

    FmStackState& f = fmStack;
    // The further the last hit has decayed, the more the first two pairs' levels scatter.
    const int n = f.envShift;
    // A count of 0 gives g = 0 and no scatter, 1 gives 0x8000, 4 gives 0xF000, and from 15 on it
    // stays at 0xFFFE. The two limits on n keep the shift count within what the language defines.
    uint32_t g = n >= 16 ? 0xFFFEu : ((2u * (0x7FFFu >> std::max(n, 0))) ^ 0xFFFEu);
    // With g at 0 both bases come out at 0x4000, level with the third pair. The random numbers are
    // still drawn, so the channel's sequence advances by two on this wave as well.
    if (settings.wave == 29) g = 0;
    const int64_t m = 2 * fx::reduce16(int64_t{g} * 8192);
    for (size_t i = 0; i < 2; ++i) {
        const int32_t t0 = round16(int64_t{random.next(channel)} * m);
        // The base is 0x4000 plus half of t0: 1000 gives 16384 + 500 = 16884, and -1000 gives
        // 15884. The unsigned arithmetic keeps a negative t0 well defined.
        f.base[i] = static_cast<int32_t>((static_cast<uint32_t>(t0) * 32768u + 0x40000000u) >> 16);
    }
    f.base[2] = 0x4000;

    f.timbEnvLevel = timbreHit(f.timbEnvLevel, v);
    decLoWeights(v);
    for (size_t i = 0; i < 3; ++i) {
        // Works out to (2w + base) / 4; for example w = 8192 with base 16384 gives 8192.
        const int32_t cap = round16(sat40(int64_t{131072} * w + int64_t{65536} * f.base[i]) >> 2);
        int shift = f.envShift;  // each pair starts from the same count
        tm::strike(v, w, int64_t{f.base[i]} * 2 * (v >> 1), f.env1[i], f.env2[i], shift, f.carPhase[i], cap);
        f.env1Start[i] = hi(f.env1[i]);
        f.env2Start[i] = hi(f.env2[i]);
    }
    // The scatter and all three strikes read the old count, so it is cleared only after them.
    f.envShift = 0;
    // Comes last because the rates are derived from the start levels stored in the loop above.
    recomputeFm(kDecay);
}

// The first envelope part falls linearly under either decay type; only the second part follows the
// setting, which is why it is handed both rate2 and rate3.
void ToneChannel::tickFmF2() {
    const int32_t e = timbreDecayFactor(settings.timbDec, true);
    const bool linear = settings.decayType == 1;
    if (model == ToneModel::FmChain) {
        FmChainState& f = fmChain;
        f.env1 = tm::decayLin(f.env1, f.rate1);
        f.timbEnvLevel = tm::decayExp(f.timbEnvLevel, e);
        f.env2 = tm::decayTick(f.env2, f.rate2, f.rate3, linear);
        return;
    }
    FmStackState& f = fmStack;
    for (size_t i = 0; i < 3; ++i) f.env1[i] = tm::decayLin(f.env1[i], f.rate1[i]);
    f.timbEnvLevel = tm::decayExp(f.timbEnvLevel, e);
    for (size_t i = 0; i < 3; ++i)
        f.env2[i] = tm::decayTick(f.env2[i], f.rate2[i], f.rate3, linear);
}

int64_t ToneChannel::processFmChain() {
    FmChainState& f = fmChain;
    const Tables& tb = *Tables::get();
    const int code = settings.wave;
    // Code 28 has zeros for A's ratio and depth, so A stands still and B runs unmodulated. Code 32
    // takes B's ratio from k4 alone: 32767 >> 4 = 2047, times 64, is about twice the carrier's
    // increment whatever spectra says.
    const int32_t* k = kC[code == 28 ? 0 : (code == 32 ? 1 : 2)];
    const int64_t H = 4 * int64_t{ToneTables::get()->V[ToneTables::kSemitoneRatio + settings.spectra]};
    const int64_t I = inc[0];

    const int32_t T = amount50(settings.timbre);
    const int32_t E = amount50(settings.timbEnv);
    // Depth grows with the square of each amount, so half the amount gives a quarter of the depth.
    const int32_t tt = mul(T, T);
    const int32_t ee = mul(E, E);
    const int64_t rA = round16(sat40(k[2] * H));
    const int64_t rB = wrap16(round16(sat40(k[3] * H)) + (k[4] >> 4));
    // dA and lA are the steady depths set by timbre; dB and lB come from timb_env and are scaled
    // by the timbre envelope, so they vanish when it reaches 0.
    const int64_t dA = mul(tt, k[0]);
    const int32_t dB = mul(ee, k[0]);
    const int32_t lA = mul(tt, 32767);
    const int32_t lB = mul(ee, 32767);
    const int32_t timb = hi(f.timbEnvLevel);

    // Modulator A.
    const int64_t a = 2 * int64_t{tb.s[f.phaseA >> 5]};
    // The sample is read before the phase advances. The 16-bit cast wraps the phase, and the shift
    // by 5 keeps the table index within 0..2047.
    f.phaseA = static_cast<uint16_t>(f.phaseA + round16(sat40(rA * 64 * I)));

    // Modulator B, frequency-modulated by A.
    int64_t X = sat40(sat40(64 * I * rB) + dA * a);
    X = sat40(X + a * mul(dB, timb));
    const int64_t b = tb.s[f.phaseB >> 5];
    f.phaseB = static_cast<uint16_t>(f.phaseB + round16(X));

    // Depth: B's output scaled, smoothed and differentiated.
    const int64_t o = sat40(2 * b * (int64_t{mul(timb, lB)} + lA));
    const int32_t smoothed = round16(sat40((o >> 5) + int64_t{f.smooth} * 64484));
    // A steady value gives a difference of 0, so the modulation leaves no lasting pitch offset.
    // Summed by the carrier phase, the differences become a phase shift of about 31.7 times the
    // smoothed value. The old value is needed here, so it is replaced only afterwards.
    const int64_t d = sat40(sat40(int64_t{smoothed - f.smooth} * 65010) * 32);
    f.smooth = smoothed;

    // Carrier.
    const uint16_t c = f.phaseC;
    f.phaseC = static_cast<uint16_t>(f.phaseC + round16(sat40(I * 65536 + d)));
    const int64_t y = tm::interpSine(c);

    // The first envelope part counts twice as much as the second, as it does in the FM stack.
    const int64_t A = std::min(4 * int64_t{hi(f.env1)} * y + 2 * int64_t{hi(f.env2)} * y, fx::kSat40Max);
    const int64_t out = wmul(tm::shiftByExponent(A, f.envShift) >> 2, gain);
    return sat40(2 * sat40(out));
}

int64_t ToneChannel::processFmStack() {
    FmStackState& f = fmStack;
    const Tables& tb = *Tables::get();
    const int64_t I = inc[0];

    const FmStackRatios r = fmStackRatios(settings.wave, settings.spectra);
    const int64_t a = r.a;
    const int64_t d = r.d;
    const int64_t c = r.c;

    const int32_t T = amount50(settings.timbre);
    const int32_t E = amount50(settings.timbEnv);
    const int64_t D =
        2 * int64_t{round16(sat40(int64_t{mul(T, T)} * 65536 + int64_t{2} * mul(E, E) * hi(f.timbEnvLevel)))};

    int64_t carrierInc[3];
    carrierInc[0] = I;
    carrierInc[1] = round16(sat40(d * I));
    // The third carrier is derived from the second, not from the base increment, so the two ratios
    // multiply: on wave 29 it runs at about 0.991 of the first carrier.
    carrierInc[2] = round16(sat40(c * carrierInc[1]));

    int64_t y[3];
    for (size_t j = 0; j < 3; ++j) {
        const int64_t u = tb.s[f.modPhase[j] >> 5];
        f.modPhase[j] = static_cast<uint16_t>(f.modPhase[j] + round16(sat40(64 * a * carrierInc[j])));
        const uint16_t q = f.carPhase[j];
        f.carPhase[j] = static_cast<uint16_t>(f.carPhase[j] + round16(sat40(D * u + carrierInc[j] * 65536)));
        y[j] = 2 * int64_t{tm::interpSine(q)};
    }

    int64_t S = sat40(sat40(2 * int64_t{hi(f.env1[0])} * y[0]) + int64_t{hi(f.env2[0])} * y[0]);
    for (size_t j = 1; j < 3; ++j) {
        const int64_t P = int64_t{hi(f.env1[j])} * y[j];
        // Adding P twice gives env1 the same double weight as in the first pair. Saturation
        // follows each addition, so regrouping the terms could change the result once the sum
        // clips.
        S = sat40(P + sat40(S + P));
        S = sat40(S + int64_t{hi(f.env2[j])} * y[j]);
    }

    S = tm::shiftByExponent(S, f.envShift);
    const int64_t g = round16(int64_t{gain} * 21844);  // a third of the gain
    // Multiplies S >> 4 by the gain in two halves so that only the upper one is limited to 16
    // bits. With g = 16384 and S >> 4 = 98304, the halves give 16384 + 32768 = 49152. The final
    // factor of 16 undoes the shift by 4.
    const int64_t out = ((g * ((S >> 4) & 0xFFFF)) >> 15) + 2 * g * sat16(S >> 20);
    return sat40(sat40(out) * 16);
}

// Keeps precision in a long decay: once the envelopes are below half scale they are doubled and
// envShift counts it, which the render undoes with shiftByExponent. The linear step rate1 doubles
// too, so the audible slope stays the same; rate3 is a factor and needs no change.
void ToneChannel::renormFm() {
    if (settings.decayType != 0) return;
    if (model == ToneModel::FmChain) {
        FmChainState& f = fmChain;
        if (!(f.envShift <= 15 && f.env1 < 0x40000000 && f.env2 < 0x40000000)) return;
        f.env1 = tm::upperDouble(f.env1);
        f.env2 = tm::upperDouble(f.env2);
        f.rate1 = tm::wholeDouble(f.rate1);
        f.envShift += 1;
        return;
    }
    FmStackState& f = fmStack;
    if (f.envShift > 15) return;
    // The pairs share one envShift, so none is doubled unless all six envelope values have room.
    for (size_t i = 0; i < 3; ++i)
        if (f.env1[i] > 0x3FFFFFFF || f.env2[i] > 0x3FFFFFFF) return;
    for (size_t i = 0; i < 3; ++i) {
        f.env1[i] = tm::upperDouble(f.env1[i]);
        f.env2[i] = tm::upperDouble(f.env2[i]);
        f.rate1[i] = tm::wholeDouble(f.rate1[i]);
    }
    f.envShift += 1;
}

// Replaces only the decay rates and leaves the levels, so the voice runs down through its normal
// ticks instead of stopping at once. A later recomputeFm with kDecay overwrites these rates.
void ToneChannel::killFm(ToneModel m) {
    if (m == ToneModel::FmChain) {
        fmChain.rate1 = 0x00800000;
        fmChain.rate2 = 0x00800000;
        fmChain.rate3 = 0x400;
        return;
    }
    for (size_t i = 0; i < 3; ++i) {
        fmStack.rate1[i] = 0x00800000;
        fmStack.rate2[i] = 0x00800000;
    }
    fmStack.rate3 = 0x400;
}

// Reads model, so that must already name the model being entered. With both envelope parts at 0
// the output is 0 until a hit strikes them.
void ToneChannel::enterFm() {
    if (model == ToneModel::FmChain) {
        FmChainState& f = fmChain;
        f.env1 = f.env2 = f.timbEnvLevel = 0;
        f.phaseA = f.phaseB = f.phaseC = 0;
        return;
    }
    FmStackState& f = fmStack;
    f.env1 = {};
    f.env2 = {};
    f.timbEnvLevel = 0;
    f.modPhase = {};
    f.carPhase = {};
}

}  // namespace tavo
