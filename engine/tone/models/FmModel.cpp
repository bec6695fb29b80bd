// FM tone models. FM chain (model 8): modulator A frequency-modulates modulator B,
// whose smoothed and differentiated output moves one carrier under a struck
// two-part envelope. FM stack (model 9): three modulator-carrier pairs at fixed or
// spectra-dependent ratios, each carrier with its own two-part envelope, summed.
// The modulation depth of both follows timbre, timb_env and a decaying timbre
// envelope.

#include "engine/tone/ToneChannel.h"

#include <algorithm>

#include "engine/core/Tables.h"
#include "engine/tone/ToneModelSupport.h"
#include "engine/tone/ToneTables.h"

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

// The FM chain's words that follow the timbre envelope: B's modulation depth and
// output level at its level.
void chainDepth(FmChainState& f) {
    const int32_t timb = hi(f.timbEnvLevel);
    f.depthB = mul(f.dB, timb);
    f.levelB = int64_t{mul(timb, f.lB)} + f.lA;
}

// The FM chain's words for the increment I = inc[0]: A's phase step and B's
// increment word.
void chainSteps(FmChainState& f, int32_t I) {
    f.stepA = static_cast<uint16_t>(round16(sat40(f.rA * 64 * I)));
    f.baseB = sat40(64 * int64_t{I} * f.rB);
    f.stepsFor = I;
}

// Every word of the FM chain that follows the settings, the timbre envelope or inc[0].
void chainWords(FmChainState& f, const ToneSettings& s, int32_t I) {
    const int code = s.wave;
    const int32_t* k = kC[code == 28 ? 0 : (code == 32 ? 1 : 2)];
    const int64_t H = 4 * int64_t{ToneTables::get()->V[ToneTables::kSemitoneRatio + s.spectra]};
    const int32_t T = amount50(s.timbre);
    const int32_t E = amount50(s.timbEnv);
    const int32_t tt = mul(T, T);
    const int32_t ee = mul(E, E);
    f.rA = round16(sat40(k[2] * H));
    f.rB = wrap16(round16(sat40(k[3] * H)) + (k[4] >> 4));
    f.dA = mul(tt, k[0]);
    f.dB = mul(ee, k[0]);
    f.lA = mul(tt, 32767);
    f.lB = mul(ee, 32767);
    f.timbreFactor = timbreDecayFactor(s.timbDec, true);
    chainDepth(f);
    chainSteps(f, I);
}

// The FM stack's modulation depth of the carriers: twice round16(T^2 x 65536 +
// 2 E^2 x the timbre envelope level), T and E the timbre and timb_env amounts. Both
// terms are below 2^31 in magnitude (Q15 squares, a 16-bit level), so the 40-bit
// saturation of their sum cannot act and is left out.
int32_t stackDepth(const FmStackState& f) {
    return 2 * round16(f.depthBase + int64_t{f.depthEnv} * hi(f.timbEnvLevel));
}

// The FM stack's phase steps for the increment I = inc[0]: the carriers run at I,
// I x d and that x c, each modulator at its carrier's increment x a.
void stackSteps(FmStackState& f, int32_t I) {
    int64_t carrierInc[3];
    carrierInc[0] = I;
    carrierInc[1] = round16(sat40(f.ratios.d * I));
    carrierInc[2] = round16(sat40(f.ratios.c * carrierInc[1]));
    for (size_t j = 0; j < 3; ++j) {
        f.modStep[j] = static_cast<uint16_t>(round16(sat40(64 * f.ratios.a * carrierInc[j])));
        f.carrierWord[j] = carrierInc[j] * 65536;
    }
    f.stepsFor = I;
}

// Every word of the FM stack that follows the settings, the timbre envelope or inc[0].
void stackWords(FmStackState& f, const ToneSettings& s, int32_t I) {
    f.ratios = fmStackRatios(s.wave, s.spectra);
    const int32_t T = amount50(s.timbre);
    const int32_t E = amount50(s.timbEnv);
    f.depthBase = int64_t{mul(T, T)} * 65536;
    f.depthEnv = 2 * mul(E, E);
    f.timbreFactor = timbreDecayFactor(s.timbDec, true);
    f.depth = stackDepth(f);
    f.sine = Tables::get()->s;
    stackSteps(f, I);
}

// tm::interpSine with the table in hand. (q & 31) x 2048 x diff >> 16 equals
// (q & 31) x diff >> 5 (the floor of a multiple of 2^11 over 2^16), and neighbouring
// entries of the sine differ by at most 101, so the 16-bit wrap of their difference
// cannot act. Same values.
inline int32_t sineAt(const int16_t* s, uint16_t q) {
    const int i = q >> 5;
    return s[i] + (((q & 31) * (s[i + 1] - s[i])) >> 5);
}

}  // namespace

FmStackRatios fmStackRatios(int code, int spectra) {
    const int32_t semitones = ToneTables::get()->V[ToneTables::kSemitoneRatio + std::clamp(spectra, 0, 99)];
    if (code == 31)
        return {1024, 4 * int64_t{wrap16(160 * spectra + 8384)}, 4 * int64_t{~wrap16(320 * spectra - 32385)}};
    if (code == 29) return {semitones, 66108, 64412};
    return {semitones, 94108, 24412};
}

void ToneChannel::recomputeFm(int mask) {
    // Every change of wave, spectra, timbre, timb_env or timb_dec comes with a recompute.
    if (model == ToneModel::FmStack)
        stackWords(fmStack, settings, inc[0]);
    else
        chainWords(fmChain, settings, inc[0]);
    if ((mask & kDecay) == 0) return;
    const int32_t* V = ToneTables::get()->V;
    const int32_t* W = Tables::get()->W;
    const int32_t ramp = V[ToneTables::kTimeRates + settings.decay];
    const int32_t rate = W[Tables::kDecayRate + settings.decay];
    const int32_t lr = loRate();
    auto pairRates = [&](int32_t env1Start, int32_t env2Start, int32_t& rate1, int32_t& rate2) {
        rate1 = fx::wordFit(sat40(rateProduct(env1Start, ramp)));  // word's value, one test while it fits
        rate2 = blendedRate(env2Start, hiWeight, rate, loWeight, lr);
    };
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
        chainDepth(f);
        decLoWeights(v);
        strikeEnvelopePair(f, v, w, f.phaseC);
        recomputeFm(kDecay);
        return;
    }

    FmStackState& f = fmStack;
    // The further the last hit has decayed, the more the first two pairs' levels scatter.
    const int n = f.envShift;
    uint32_t g = n >= 16 ? 0xFFFEu : ((2u * (0x7FFFu >> std::max(n, 0))) ^ 0xFFFEu);
    if (settings.wave == 29) g = 0;
    const int64_t m = 2 * fx::reduce16(int64_t{g} * 8192);
    for (size_t i = 0; i < 2; ++i) {
        const int32_t t0 = round16(int64_t{random.next(channel)} * m);
        f.base[i] = static_cast<int32_t>((static_cast<uint32_t>(t0) * 32768u + 0x40000000u) >> 16);
    }
    f.base[2] = 0x4000;

    f.timbEnvLevel = timbreHit(f.timbEnvLevel, v);
    f.depth = stackDepth(f);
    decLoWeights(v);
    for (size_t i = 0; i < 3; ++i) {
        const int32_t cap = round16(sat40(int64_t{131072} * w + int64_t{65536} * f.base[i]) >> 2);
        int shift = f.envShift;  // each pair starts from the same count
        tm::strike(v, w, int64_t{f.base[i]} * 2 * (v >> 1), f.env1[i], f.env2[i], shift, f.carPhase[i], cap);
        f.env1Start[i] = hi(f.env1[i]);
        f.env2Start[i] = hi(f.env2[i]);
    }
    f.envShift = 0;
    recomputeFm(kDecay);
}

void ToneChannel::tickFmF2() {
    const bool linear = settings.decayType == 1;
    if (model == ToneModel::FmChain) {
        FmChainState& f = fmChain;
        f.env1 = tm::decayLin(f.env1, f.rate1);
        f.timbEnvLevel = tm::decayExp(f.timbEnvLevel, f.timbreFactor);
        chainDepth(f);
        f.env2 = tm::decayTick(f.env2, f.rate2, f.rate3, linear);
        return;
    }
    FmStackState& f = fmStack;
    for (size_t i = 0; i < 3; ++i) f.env1[i] = tm::decayLin(f.env1[i], f.rate1[i]);
    f.timbEnvLevel = tm::decayExp(f.timbEnvLevel, f.timbreFactor);
    f.depth = stackDepth(f);
    for (size_t i = 0; i < 3; ++i)
        f.env2[i] = tm::decayTick(f.env2[i], f.rate2[i], f.rate3, linear);
}

int64_t ToneChannel::processFmChain() {
    FmChainState& f = fmChain;
    if (inc[0] != f.stepsFor) [[unlikely]] chainSteps(f, inc[0]);
    const int16_t* s = Tables::get()->s;

    // Ranges: inc[0] is 0..32767, rB, dA, the depth and the level are 16-bit values
    // (levelB at most 65534) and the sines at most 32767 in magnitude, so B's
    // increment word stays below 2^37, its modulated sum below 2^37 + 2^32, B's output
    // o below 2^33, the smoothing sum below 2^28 + 2^31, the difference term below
    // 2^37 and the carrier's increment sum below 2^37 + 2^31 in magnitude: none of the
    // 40-bit saturations can act. The 16-bit ones can and stay.

    // Modulator A.
    const int64_t a = 2 * int64_t{s[f.phaseA >> 5]};
    f.phaseA = static_cast<uint16_t>(f.phaseA + f.stepA);

    // Modulator B, frequency-modulated by A.
    const int64_t X = f.baseB + f.dA * a + a * f.depthB;
    const int64_t b = s[f.phaseB >> 5];
    f.phaseB = static_cast<uint16_t>(f.phaseB + round16(X));

    // Depth: B's output scaled, smoothed and differentiated.
    const int64_t o = 2 * b * f.levelB;
    const int32_t smoothed = round16((o >> 5) + int64_t{f.smooth} * 64484);
    const int64_t d = int64_t{smoothed - f.smooth} * 65010 * 32;
    f.smooth = smoothed;

    // Carrier. Its sine y times 4 hi(env1) + 2 hi(env2) is below 6 x 2^30 in
    // magnitude, so the clamp at the 40-bit maximum cannot act; read at exponent
    // envShift (0..16: only right shifts, none clamped) and reduced by 2 bits it is a
    // 16.16 word below 2^31, whose upper half needs no saturation: times the Q15 gain
    // it is the plain product reduced by 15 bits, below 2^31, and no saturation acts.
    const uint16_t c = f.phaseC;
    f.phaseC = static_cast<uint16_t>(c + round16(int64_t{inc[0]} * 65536 + d));
    const int64_t y = sineAt(s, c);
    const int64_t A = (2 * int64_t{hi(f.env1)} + hi(f.env2)) * y;  // half the level product
    return ((A >> (f.envShift + 1)) * gain >> 15) * 2;
}

// The stack's phase steps follow inc[0] and the ratios: stackWords forms them at
// every recompute and entry reset, and this runs after every computation of the
// increments, so the frame always reads the steps of the present inc[0].
void ToneChannel::fmStackIncrementsMoved() {
    if (inc[0] != fmStack.stepsFor) stackSteps(fmStack, inc[0]);
}

int64_t ToneChannel::processFmStack() {
    FmStackState& f = fmStack;
    const int16_t* s = f.sine;
    const int64_t D = f.depth;

    // Each pair: the modulator's sine u moves its carrier's phase by round16(D u +
    // carrier increment x 65536), the carrier sounds its sine y times 2 hi(env1) +
    // hi(env2). Ranges: |D| <= 65536, |u| <= 32767 and the carrier increments are
    // 0..32767 (inc[0] >= 0, the ratios d and c positive for spectra 0..99), so the
    // sum lies within -2^31..2^33: the 40-bit saturation and the lower 16-bit one
    // cannot act, only the upper. The levels are 16-bit and |y| <= 32767, so X, the
    // sum of the three pairs at half scale, stays below 9 x 2^30 in magnitude and
    // none of the 40-bit saturations of the running sum can act either.
    int64_t X = 0;
    for (size_t j = 0; j < 3; ++j) {
        const int64_t u = s[f.modPhase[j] >> 5];
        f.modPhase[j] = static_cast<uint16_t>(f.modPhase[j] + f.modStep[j]);
        const uint16_t q = f.carPhase[j];
        const int64_t step = std::min<int64_t>(fx::reduce16(D * u + f.carrierWord[j]), 32767);
        f.carPhase[j] = static_cast<uint16_t>(q + step);
        X += (2 * int64_t{hi(f.env1[j])} + hi(f.env2[j])) * sineAt(s, q);
    }

    // The sum 2 X read at exponent envShift (0..16: only right shifts, none clamped)
    // times a third of the gain as a 16.16 word times a Q15 factor: the word
    // (2 X >> envShift) >> 4 is below 2^31 in magnitude, so its upper half (at most
    // 18432 in magnitude) needs no saturation and the two-part product is the plain
    // product reduced by 15 bits. |gain| <= 32768 keeps the third (reduced with round
    // half to even, at most 10923) and the result below 2^34 in magnitude: no
    // saturation acts.
    const int64_t x = X >> (f.envShift + 3);
    return ((x * gainThird) >> 15) * 16;
}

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
    for (size_t i = 0; i < 3; ++i)
        if (f.env1[i] > 0x3FFFFFFF || f.env2[i] > 0x3FFFFFFF) return;
    for (size_t i = 0; i < 3; ++i) {
        f.env1[i] = tm::upperDouble(f.env1[i]);
        f.env2[i] = tm::upperDouble(f.env2[i]);
        f.rate1[i] = tm::wholeDouble(f.rate1[i]);
    }
    f.envShift += 1;
}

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

void ToneChannel::enterFm() {
    if (model == ToneModel::FmChain) {
        FmChainState& f = fmChain;
        f.env1 = f.env2 = f.timbEnvLevel = 0;
        f.phaseA = f.phaseB = f.phaseC = 0;
        chainWords(f, settings, inc[0]);
        return;
    }
    FmStackState& f = fmStack;
    f.env1 = {};
    f.env2 = {};
    f.timbEnvLevel = 0;
    f.modPhase = {};
    f.carPhase = {};
    stackWords(f, settings, inc[0]);
}

}  // namespace tavo
