// Cymbal tone model (model 10): six free-running squares at the partial chain's
// increments, summed under one envelope, through a four-pole low-pass, a resonator
// tuned by spectra and two first-order high-pass sections. Envelopes and low-pass
// coefficients move every fourth frame; the signal path runs every frame.

#include "engine/ToneChannel.h"

#include <algorithm>
#include <initializer_list>

#include "engine/Tables.h"
#include "engine/ToneModelSupport.h"
#include "engine/ToneTables.h"

namespace tavo {

void ToneChannel::recomputeCymbal(int mask) {
    if ((mask & kDecay) == 0) return;
    CymbalState& c = cymbal;
    const int32_t* W = Tables::get()->W;

    // Linear rate per 4-frame tick: twice the analog family's per 2-frame tick.
    const int64_t M = W[Tables::kDecayRate + settings.decay];
    const int64_t R = loRate();
    const int64_t a = mul(hiWeight, c.envStart);
    const int64_t p = sat40(((a * (M & 0xFFFF)) >> 15) + (M >> 16) * 2 * a);
    const int64_t b = mul(c.envStart, loWeight);
    const int64_t q = sat40(((b * (R & 0xFFFF)) >> 15) + (R >> 16) * 2 * b);
    c.rateLin = word(sat40(p + q));

    const int64_t t = sat40(int64_t{loTime()} * loWeight * 2 +
                            int64_t{hiWeight} * W[Tables::kDecayScaled + settings.decay] * 2) >> 1;
    c.rateExp = tm::decayFactor(static_cast<int>(std::clamp<int64_t>(fx::reduce16(t), 0, 32767)));
}

void ToneChannel::hitCymbal(int v) {
    CymbalState& c = cymbal;
    decLoWeights(wrap16(v));

    // The timbre envelope jumps at once; a soft hit on a high level adds v/4.
    const int32_t h = hi(c.timbEnvLevel);
    c.timbEnvLevel = tm::withHi(c.timbEnvLevel, hitLevel(h, v));

    const int e = c.envShift;
    const int32_t level = hitLevel(wrap16(tm::presentLevel(c.env, e)), v);
    c.env = tm::withHi(c.env, level);
    c.envStart = level;

    // Bring the filter states back to the scale of envShift 0.
    const int sh = std::min(e, 15);
    for (int32_t& stage : c.lp) stage = wrap16(stage) >> sh;
    for (int32_t* x : {&c.low, &c.inPrev, &c.inSum, &c.band, &c.hpIn1, &c.hpOut1, &c.hpOut2}) *x = wrap16(*x) >> sh;
    c.envShift = 0;

    recomputeCymbal(kDecay);
}

void ToneChannel::tickCymbalF4() {
    CymbalState& c = cymbal;
    c.timbEnvLevel = tm::decayExp(c.timbEnvLevel, timbreDecayFactor(settings.timbDec, false));

    const int32_t T = amount50(settings.timbre);
    const int32_t b = wrap16(round16(int64_t{T} * 31836) + 16850);
    const int32_t b2 = mul(b, b);
    const int32_t E = amount50(settings.timbEnv);
    const int32_t d = round16(int64_t{mul(E, E)} * 48206);
    c.coefA = round16(sat40(int64_t{b2} * 65536 + int64_t{2} * d * hi(c.timbEnvLevel)));
    c.coefB = wrap16(c.coefA ^ 0x7FFF);

    c.env = tm::decayTick(c.env, c.rateLin, c.rateExp, settings.decayType == 1);
}

int64_t ToneChannel::processCymbal() {
    CymbalState& c = cymbal;
    const int32_t* V = ToneTables::get()->V;

    // Six squares of +-1, summed at 8192 a each: 8192 a for each phase in its
    // first half, -8192 a for each in its second. |a| <= 2^15, so the sum stays
    // below 2^32 in magnitude and needs no saturation; counting the second halves
    // gives it without a data-dependent branch per square.
    const int64_t a = hi(c.env);
    int secondHalves = 0;
    for (size_t k = 0; k < 6; ++k) {
        c.phases[k] = static_cast<uint16_t>(c.phases[k] + inc[k]);
        secondHalves += c.phases[k] >> 15;
    }
    int64_t S = a * 8192 * (6 - 2 * secondHalves);
    const int64_t x = round16(S);

    // Four-pole low-pass, each product doubled.
    const int64_t ca = c.coefA;
    const int64_t cb = c.coefB;
    c.lp[0] = round16(sat40(2 * (c.lp[0] * cb + x * ca)));
    c.lp[1] = round16(sat40(2 * (cb * c.lp[1] + ca * c.lp[0])));
    c.lp[2] = round16(sat40(2 * (cb * c.lp[2] + ca * c.lp[1])));
    c.lp[3] = round16(sat40(2 * (cb * c.lp[3] + ca * c.lp[2])));
    const int64_t y = c.lp[3];

    // Resonator tuned by spectra.
    const int64_t c2 = 2 * int64_t{V[ToneTables::kCymbalC2 + settings.spectra]};
    const int64_t c3 = V[ToneTables::kCymbalC3 + settings.spectra];
    const int32_t low = round16(sat40(sat40(int64_t{c.low} * 65536 + c2 * c.band) + c2 * c.band));
    const int64_t q = y * 12288;
    const int32_t inPrev = round16(q);
    const int64_t P = sat40(int64_t{c.inPrev} * 65536 + q);
    const int32_t inSum = round16(P);
    const int32_t h = round16(sat40(
        sat40(sat40(sat40(int64_t{c.inSum} * 65536 + P) - 2 * c3 * c.band) - 2 * c3 * c.band) - int64_t{low} * 65536));
    const int32_t band = round16(sat40(sat40(int64_t{c.band} * 65536 + c2 * h) + c2 * h));
    c.low = low;
    c.inPrev = inPrev;
    c.inSum = inSum;
    c.band = band;
    c.high = h;

    // Two first-order high-pass sections.
    const int64_t x1 = c.hpIn1;
    const int64_t y1 = c.hpOut1;
    c.hpIn1 = h;
    const int32_t y1n = round16(sat40(sat40(y1 * 22030 - x1 * 43784) + int64_t{h} * 43784));
    c.hpOut1 = y1n;
    const int64_t z = sat40(sat40(int64_t{c.hpOut2} * 22030 + int64_t{y1n} * 43784) - y1 * 43784);
    c.hpOut2 = round16(z);

    const int64_t out = wmul(tm::shiftByExponent(z, c.envShift), gain);
    return sat40(sat40(out) * 8);
}

void ToneChannel::renormCymbal() {
    CymbalState& c = cymbal;
    if (!(c.envShift <= 15 && hi(c.env) <= 0x3FFF)) return;
    c.env = tm::upperDouble(c.env);
    for (int32_t& stage : c.lp) stage = tm::smallDouble(stage);
    for (int32_t* x : {&c.low, &c.band, &c.inPrev, &c.inSum, &c.hpIn1, &c.hpOut1, &c.hpOut2}) *x = tm::smallDouble(*x);
    c.rateLin = fx::wrapShl(c.rateLin, 1);
    c.envShift += 1;
}

void ToneChannel::killCymbal() {
    cymbal.rateLin = 0x00800000;
    cymbal.rateExp = 0x400;
}

void ToneChannel::enterCymbal() {
    cymbal.env = 0;
    cymbal.timbEnvLevel = 0;
}

}  // namespace tavo
