// Cymbal tone model (model 10): six free-running squares at the partial chain's
// increments, summed under one envelope, through a four-pole low-pass, a resonator
// tuned by spectra and two first-order high-pass sections. Envelopes and low-pass
// coefficients move every fourth frame; the signal path runs every frame.

#include "engine/tone/ToneChannel.h"

#include <algorithm>
#include <initializer_list>

#include "engine/core/Tables.h"
#include "engine/tone/ToneModelSupport.h"
#include "engine/tone/ToneTables.h"

namespace tavo {

namespace {

// n / 4 rounded half to even: reduce16(16384 n) with the zero bits left out (the
// carry into the kept bits comes from the two dropped bits and the lowest kept one).
constexpr int32_t quarterRounded(int32_t n) { return (n + 1 + ((n >> 2) & 1)) >> 2; }

// X / 2^15 rounded half to even, for |X| below 2^62: reduce16(2 X) without the doubling.
constexpr int64_t reduce15(int64_t X) {
    return static_cast<int64_t>(static_cast<uint64_t>(X) + 0x3FFFu + ((static_cast<uint64_t>(X) >> 15) & 1u)) >> 15;
}

}  // namespace

void ToneChannel::recomputeCymbal(int mask) {
    CymbalState& c = cymbal;
    // The resonator words of spectra for the frame. Every spectra change and every
    // switch to this model recomputes, so latching them at each recompute keeps
    // them current.
    const int32_t* V = ToneTables::get()->V;
    c.c2 = 2 * V[ToneTables::kCymbalC2 + settings.spectra];
    c.c3 = V[ToneTables::kCymbalC3 + settings.spectra];
    // The same holds for the timbre, timbre envelope and timbre decay words the
    // 4-frame tick reads (each of those settings recomputes when it changes).
    const int32_t root = wrap16(round16(int64_t{amount50(settings.timbre)} * 31836) + 16850);
    c.lpBase = mul(root, root);
    const int32_t E = amount50(settings.timbEnv);
    c.lpEnvDepth = round16(int64_t{mul(E, E)} * 48206);
    c.timbreDecay = timbreDecayFactor(settings.timbDec, false);

    if ((mask & kDecay) == 0) return;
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
    c.timbEnvLevel = tm::decayExp(c.timbEnvLevel, c.timbreDecay);

    // lpBase <= 32767 and 0 <= lpEnvDepth <= 24103, so the sum stays below 2^32:
    // no 40-bit saturation.
    c.coefA = round16(int64_t{c.lpBase} * 65536 + int64_t{2} * c.lpEnvDepth * hi(c.timbEnvLevel));
    c.coefB = wrap16(c.coefA ^ 0x7FFF);

    c.env = tm::decayTick(c.env, c.rateLin, c.rateExp, settings.decayType == 1);
}

int64_t ToneChannel::processCymbal() {
    CymbalState& c = cymbal;

    // Six squares of +-1, summed at 8192 a each: 8192 a for each phase in its
    // first half, -8192 a for each in its second. Counting the second halves
    // gives the sum without a data-dependent branch per square.
    // The phases sit in eight 16-bit lanes, the last two held at 0 (their
    // increments masked out), so the loop is one vector's steps.
    const int64_t a = hi(c.env);
    constexpr std::array<uint16_t, 8> kLive{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0, 0};
    uint32_t secondHalves = 0;
    for (size_t k = 0; k < 8; ++k) {
        const uint16_t p = static_cast<uint16_t>(c.phases[k] + (inc16[k] & kLive[k]));
        c.phases[k] = p;
        secondHalves += static_cast<uint32_t>(p >> 15);
    }
    // The sum is 16384 n with n = a (3 - secondHalves); |a| <= 2^15, so |n| <= 3 x 2^15
    // and x = n / 4 rounded stays within +-24576: the 16-bit saturation of the
    // rounding cannot act.
    const int64_t x = quarterRounded(static_cast<int32_t>(a) * (3 - static_cast<int32_t>(secondHalves)));

    // Ranges that make every 40-bit saturation below idle: each filter state is a
    // rounded 16-bit result, a hit's rescale of one (|v| <= 2^15) or a
    // renormalisation doubling of one (|v| <= 2^16); coefA and coefB are 16-bit;
    // the resonator words c2 = 2 V[C2] <= 42182 and c3 = V[C3] <= 9347. Every sum
    // below then stays under 2^36 in magnitude however its terms are grouped, so
    // the saturations after each addition are left out (same values).

    // Four-pole low-pass, each product doubled: |2 (lp cb + x ca)| <= 2^34, rounded
    // by 16 bits as the undoubled sum by 15.
    const int64_t ca = c.coefA;
    const int64_t cb = c.coefB;
    if (static_cast<uint32_t>(c.coefA) <= 32767u) [[likely]] {
        // The 4-frame tick sets coefB = coefA ^ 0x7FFF with coefA, which for coefA in
        // 0..32767 is 32767 - coefA (before the first tick both are 0). The states are
        // 16-bit (a renormalisation doubling keeps 16 bits) and |x| <= 24576, so each
        // sum is at most 32767 x 32768 in magnitude and its rounding by 15 bits stays
        // within -32767..32767: the 16-bit saturation cannot act. Same values.
        c.lp[0] = static_cast<int32_t>(reduce15(c.lp[0] * cb + x * ca));
        c.lp[1] = static_cast<int32_t>(reduce15(cb * c.lp[1] + ca * c.lp[0]));
        c.lp[2] = static_cast<int32_t>(reduce15(cb * c.lp[2] + ca * c.lp[1]));
        c.lp[3] = static_cast<int32_t>(reduce15(cb * c.lp[3] + ca * c.lp[2]));
    } else {
        c.lp[0] = sat16(reduce15(c.lp[0] * cb + x * ca));
        c.lp[1] = sat16(reduce15(cb * c.lp[1] + ca * c.lp[0]));
        c.lp[2] = sat16(reduce15(cb * c.lp[2] + ca * c.lp[1]));
        c.lp[3] = sat16(reduce15(cb * c.lp[3] + ca * c.lp[2]));
    }
    const int64_t y = c.lp[3];

    // Resonator tuned by spectra (c2 and c3 latched by recomputeCymbal). Each
    // term is at most 2^33 in magnitude.
    const int64_t c2 = c.c2;
    const int64_t c3 = c.c3;
    const int64_t band0 = c.band;
    const int64_t inSum0 = c.inSum;
    const int32_t low = round16(int64_t{c.low} * 65536 + 2 * c2 * band0);
    c.low = low;
    // |y| <= 2^15, so inPrev = q / 65536 stays within +-6144; every frame rewrites it,
    // so with a renormalisation doubling in between it is read within +-12288 and
    // inSum stays within +-18433: neither rounding needs its 16-bit saturation.
    const int64_t q = y * 12288;
    const int64_t P = int64_t{c.inPrev} * 65536 + q;
    c.inPrev = static_cast<int32_t>(fx::reduce16(q));
    c.inSum = static_cast<int32_t>(fx::reduce16(P));
    const int32_t h = round16(inSum0 * 65536 + P - 4 * c3 * band0 - int64_t{low} * 65536);
    c.band = round16(band0 * 65536 + 2 * c2 * h);
    c.high = h;

    // Two first-order high-pass sections; the two products by 43784 share one
    // multiply (|y1| <= 2^16, |h - x1| <= 3 x 2^15: each sum below 2^33).
    const int64_t x1 = c.hpIn1;
    const int64_t y1 = c.hpOut1;
    c.hpIn1 = h;
    const int32_t y1n = round16(y1 * 22030 + (h - x1) * 43784);
    c.hpOut1 = y1n;
    const int64_t z = int64_t{c.hpOut2} * 22030 + (y1n - y1) * 43784;
    c.hpOut2 = round16(z);

    // envShift is 0..16 (0 at a hit, one more per renormalisation while at most
    // 15), so the exponent step is a plain right shift; gain is 0..32767, so the
    // product stays below 2^31 + 2^16 and its scaling by 8 below 2^35.
    const int64_t out = fx::wmulQ15Fit(z >> c.envShift, gain);
    return out * 8;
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
