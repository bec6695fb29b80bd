// Analog tone family (models 0..5): an interpolated sine under a struck two-part
// envelope (model 0), and band-limited triangle, saw, square, HP-square and pulse
// oscillators with a second oscillator, a four-pole low-pass following timbre and
// a timbre envelope, and for the HP square a two-pole high-pass (models 1..5).
//
// Every operation works on the live record `analog`; the tone channel exchanges it
// with the saved copies when the active analog model changes.

#include "engine/tone/ToneChannel.h"

#include <algorithm>
#include <bit>

#include "engine/core/Tables.h"
#include "engine/tone/ToneModelSupport.h"
#include "engine/tone/ToneTables.h"

namespace tavo {

namespace {

const int32_t* toneWords() { return ToneTables::get()->V; }
const int32_t* tableWords() { return Tables::get()->W; }

// A corner product shifted by the slope's normalisation: left (saturated) for z >= 1,
// else right by min(-z, 63).
int64_t slopeShifted(int64_t x, int z) {
    if (z >= 1) return sat40(fx::shl64(x, z));
    return x >> std::min(-z, 63);
}

// The four-pole low-pass; returns the last stage's 40-bit value. The stages, x and
// both coefficients are 16-bit values (round16 results, the hit's wrap16 >> shift,
// the renormalisation's small doubling), so each sum is below 2^33 in magnitude and
// the 40-bit saturation of the sums cannot act: it is left out. When coefA is within
// 0..32767 (as the timbre tick forms it), coefB = coefA ^ 0x7FFF is 32767 - coefA and
// each stage sum is at most 2 x 32767 x 32768 in magnitude, so its round16 is within
// -32767..32767 and the 16-bit saturation cannot act either.
inline int64_t lowPass4(AnalogState& a, int32_t x) {
    const int64_t ca = 2 * int64_t{a.coefA};
    const int64_t cb = 2 * int64_t{a.coefB};
    if (static_cast<uint32_t>(a.coefA) <= 32767u) [[likely]] {
        const int64_t s0 = fx::reduce16(a.lp[0] * cb + x * ca);
        const int64_t s1 = fx::reduce16(a.lp[1] * cb + s0 * ca);
        const int64_t s2 = fx::reduce16(a.lp[2] * cb + s1 * ca);
        const int64_t y = a.lp[3] * cb + s2 * ca;
        a.lp[0] = static_cast<int32_t>(s0);
        a.lp[1] = static_cast<int32_t>(s1);
        a.lp[2] = static_cast<int32_t>(s2);
        a.lp[3] = static_cast<int32_t>(fx::reduce16(y));
        return y;
    }
    a.lp[0] = round16(a.lp[0] * cb + x * ca);
    a.lp[1] = round16(a.lp[1] * cb + a.lp[0] * ca);
    a.lp[2] = round16(a.lp[2] * cb + a.lp[1] * ca);
    const int64_t y = a.lp[3] * cb + a.lp[2] * ca;
    a.lp[3] = round16(y);
    return y;
}

// Band-limited saw S(p, k, z): p - 32768 plus (int16(p) >= 0) or minus the corner
// residual R(p, k, z) = round16(2 tc tc), tc = wrap16(round16(v) ^ 0x7FFF) with the
// corner product v = slopeShifted(2 int16(p) k, z), as signed 16 bits; for an
// oscillator whose corner reach r and span 2 r + 1 slopeOf formed with k and z. The
// residual can only be nonzero for |int16(p)| <= r (see cornerReach); elsewhere the
// saw is p - 32768 alone, which holds for all but about four frames of a period.
// Near the corner: z is 0..15, so v is 2 ps k 2^z and its 40-bit saturation cannot
// change round16(v) (see cornerReach); t ^ 0x7FFF of a 16-bit t is 16-bit, so wrap16
// keeps it.
inline int32_t sawFrame(uint16_t p, int32_t k, int z, int32_t reach, int32_t span) {
    const int32_t ps = static_cast<int16_t>(p);
    const int32_t base = static_cast<int32_t>(p) - 32768;
    if (static_cast<uint32_t>(ps + reach) < static_cast<uint32_t>(span)) [[unlikely]] {
        const int32_t tc = round16(fx::shl64(int64_t{ps * k}, z + 1)) ^ 0x7FFF;
        const int32_t r = round16(int64_t{2} * tc * tc);
        // + r for ps >= 0, - r below, without a branch: the sign flips across the corner.
        const int32_t sign = ps >> 31;
        return wrap16(base + ((r ^ sign) - sign));
    }
    return base;
}

// The envelope application A(x) as one product: |x| <= 2^15 and the levels are 16-bit,
// so 4 hi(env1) x and the sum with 2 hi(env2) x stay below 2^34 and neither 40-bit
// saturation acts.
inline int64_t envelopeOf(const AnalogState& a, int32_t x) {
    return int64_t{x} * (4 * hi(a.env1) + 2 * hi(a.env2));
}

// wmulQ15(x, g) (|g| <= 32768) with the usual case as one multiply: when x >> 16 fits
// 16 bits, floor((x & 0xFFFF) g / 2^15) + (x >> 16) g 2 is floor(x g / 2^15).
inline int64_t wmulGain(int64_t x, int32_t g) {
    if (static_cast<uint64_t>((x >> 16) + 32768) <= 65535u) [[likely]] return (x * g) >> 15;
    return fx::wmulQ15(x, g);
}

// The corner reach of a saw of slope k and shift z: the residual R(p, k, z) is 0
// whenever |int16(p)| > reach. The shift is nsb of a 16-bit increment (0..15) and
// |ps k| <= 2^30, so the corner product v = 2 ps k 2^z stays below 2^46 and the 40-bit
// saturation in slopeShifted cannot change round16(v). The residual round16(2 tc tc)
// with tc = round16(v) ^ 0x7FFF is 0 exactly when |tc| <= 128, that is when
// round16(v) >= 32639 or <= -32641, which holds whenever |v| >= 32641 x 2^16, that is
// |ps| |k| 2^z >= 32641 x 2^15: for |ps| >= B = ceil(32641 x 2^15 / (|k| 2^z)). The
// reach is B - 1, at most 32768 (every phase, as for k = 0).
// |k| 2^z <= 2^30 and kN + d - 1 < 2^32: the quotient is formed in 32 unsigned bits.
int32_t cornerReach(int32_t k, int z) {
    const uint32_t d = static_cast<uint32_t>(k < 0 ? -k : k) << z;
    constexpr uint32_t kN = uint32_t{32641} << 15;
    if (d == 0) return 32768;
    return static_cast<int32_t>(std::min<uint32_t>((kN + d - 1) / d - 1, 32768));
}

// The second oscillator's increment for inc[0] = inc0 at spectra setting `spectra`; it
// only changes with those two, so the record keeps it with them.
int32_t secondIncrement(AnalogState& a, int32_t inc0, int32_t spectra) {
    if (inc0 != a.inc2Of || spectra != a.inc2Spectra) [[unlikely]] {
        a.inc2 = round16(sat40(int64_t{inc0} * toneWords()[ToneTables::kRatio + spectra] * 16));
        a.inc2Of = inc0;
        a.inc2Spectra = spectra;
    }
    return a.inc2;
}

// tm::nsb(x) by a leading-zero count: the bits below bit 15 of the 16-bit x that equal
// bit 15 before the first that differs are the leading zeros of x (or of ~x when
// bit 15 is set) after bit 15, 15 for 0 and 0xFFFF.
int nsb16(int32_t x) {
    const uint32_t v = static_cast<uint32_t>(x) & 0xFFFFu;
    const uint32_t w = (v & 0x8000u) != 0 ? v ^ 0xFFFFu : v;
    return std::countl_zero(static_cast<uint16_t>(w)) - 1;
}

// Corner-correction slope for an increment: g / (inc << nsb(inc)), 16-bit quotient;
// with it the corner reach and span of the frame path's saw.
void slopeOf(int32_t inc, int32_t g, int32_t& slope, int32_t& shift, int32_t& reach, int32_t& span) {
    shift = nsb16(inc);
    int32_t c = wrap16(fx::wrapShl(inc, shift));
    if ((c & 0xFFFF) == 0) c += 1;
    slope = wrap16(g / c);
    reach = cornerReach(slope, shift);
    span = 2 * reach + 1;
}

// One frame of the square (hp false) and the HP square (hp true): two saw differences
// per oscillator, the envelope, the four-pole low-pass and for the HP square the
// two-pole high-pass. Ranges as for the frame functions below.
template <bool hp>
int64_t squareFrame(AnalogState& a, int32_t inc0, int32_t inc2, int32_t gain) {
    const int32_t mixA = a.oscMix;
    const int32_t mixB = a.oscMix ^ 0x7FFF;
    a.phase1 = static_cast<uint16_t>(a.phase1 + inc0);
    const uint16_t o1 = static_cast<uint16_t>(hp ? 0x8000 + 1180 : 0x8000);
    const uint16_t o2 = static_cast<uint16_t>(hp ? 0x8000 + 1599 : 0x8000);
    const int32_t d1 = sawFrame(static_cast<uint16_t>(a.phase1 + o1), a.slope1, a.slopeShift1, a.reach1, a.span1) -
                       sawFrame(a.phase1, a.slope1, a.slopeShift1, a.reach1, a.span1);
    a.phase2 = static_cast<uint16_t>(a.phase2 + inc2);
    const int32_t d2 = sawFrame(static_cast<uint16_t>(a.phase2 + o2), a.slope2, a.slopeShift2, a.reach2, a.span2) -
                       sawFrame(a.phase2, a.slope2, a.slopeShift2, a.reach2, a.span2);
    // The saw differences are within +-65535 and the weights 16-bit: the sum
    // q = 2 (mixA d1 + mixB d2) stays below 2^34 unsaturated, and q >> 2 is
    // (mixA d1 + mixB d2) >> 1. oscMix stays within 0..32767 (0 in a fresh record,
    // and its glide maps 0..32767 into 128..32767), so mixB = 32767 - mixA >= 0 and
    // |mixA d1 + mixB d2| <= 32767 x 65535: x is within +-16384 without saturation,
    // and with |4 hi(env1) + 2 hi(env2)| <= 196608 the low-pass input env >> 1 (or
    // >> 2) reduces to within +-24576, again without saturation.
    const int32_t x = static_cast<int32_t>(fx::reduce16((int64_t{mixA} * d1 + int64_t{mixB} * d2) >> 1));
    const int64_t env = envelopeOf(a, x);
    if constexpr (!hp) {
        const int64_t y = lowPass4(a, static_cast<int32_t>(fx::reduce16(env >> 1))) >> a.envShift;
        return 4 * wmulGain(y, round16(int64_t{gain} * 46396));
    } else {
        // The low-pass output is below 2^33, 4 y below 2^35. The high-pass states
        // and hpB are 16-bit, hpA within 1..32767 and hpNotA = ~hpA: each product is
        // at most 2^30, each sum below 2^33, so no 40-bit saturation acts.
        const int64_t y = lowPass4(a, static_cast<int32_t>(fx::reduce16(env >> 2)));
        const int32_t z = round16(4 * y);
        const int64_t t = 2 * (int64_t{a.hp1} * a.hpNotA + int64_t{z} * a.hpA) - 2 * int64_t{a.hp2} * a.hpB;
        a.hp1 = z;
        const int32_t h = round16(t);
        const int64_t u = 2 * (int64_t{a.hpNotA} * a.hp2 + int64_t{a.hpA} * h) - 2 * int64_t{a.hpB} * a.hp3;
        a.hp2 = h;
        a.hp3 = round16(u);
        return 2 * wmulGain(u >> a.envShift, gain);
    }
}

}  // namespace

int64_t triangle(uint16_t p, int32_t inc, int32_t k, int z) {
    const int32_t ps = static_cast<int16_t>(p);
    const int64_t f = slopeShifted((int64_t{p} - 32768) * 2 * k, z);
    const int64_t m = slopeShifted(int64_t{ps} * 2 * k, z);
    const int32_t a = wrap16(round16(m) ^ 0x7FFF);
    const int32_t a2 = round16(int64_t{2} * a * a);
    const int32_t b = wrap16(round16(f) ^ 0x7FFF);
    const int32_t c = round16(sat40(int64_t{a2} * 65536 - int64_t{2} * b * b));
    const int32_t c2 = round16(int64_t{2} * c * inc);
    const int64_t absP = ps > 0 ? ps : -int64_t{ps};
    return sat40(absP * 65536 + int64_t{c2} * 65536 - (int64_t{1} << 30));
}

uint16_t pulseWidth(int spectra) {
    return spectra == 0 ? uint16_t{32767} : static_cast<uint16_t>(32800 - 328 * spectra);
}

void ToneChannel::analogIncrementsMoved() { secondIncrement(analog, inc[0], settings.spectra); }

void ToneChannel::recomputeAnalog(int mask) {
    AnalogState& a = analog;
    // The second oscillator's increment follows inc[0] (analogIncrementsMoved runs
    // after every computation of the increments) and spectra, which only changes with
    // a recompute, as does the record at a switch: formed here too, a.inc2 is always
    // that of the present inc[0] and spectra when a frame reads it.
    analogIncrementsMoved();
    // The 2-frame tick's filter base, envelope depth and decay factor only change
    // with the settings they are formed from. Every change of those settings comes
    // with a recompute (set() adds the timbre or pitch bit), as does every switch
    // to an analog model and the construction, so forming them here keeps them
    // current for the tick.
    TimbreWords& w = a.timbreWords;
    if (settings.timbre != w.timbre || settings.timbEnv != w.timbEnv || settings.pitch != w.pitch ||
        settings.timbDec != w.timbDec) {
        const int32_t T = amount50(settings.timbre);
        w.base = std::min(mul(T, T) + toneWords()[ToneTables::kOnePole + std::clamp(settings.pitch, 0, 255)], 32767);
        const int32_t E = amount50(settings.timbEnv);
        w.depth = mul(E, E);
        w.decay = timbreDecayFactor(settings.timbDec, true);
        w.timbre = settings.timbre;
        w.timbEnv = settings.timbEnv;
        w.pitch = settings.pitch;
        w.timbDec = settings.timbDec;
    }

    if ((mask & kDecay) == 0) return;
    const int32_t* V = toneWords();
    const int32_t* W = tableWords();

    // env1 falls linearly from env1Start to 0 in the ramp time of the decay setting.
    // fx::wordFit: word's value, with one test while the product fits 32 bits.
    a.rate1 = fx::wordFit(sat40(rateProduct(a.env1Start, V[ToneTables::kTimeRates + settings.decay])));

    // env2's linear rate blends the decay and dec_lo rates by the hit's weights,
    // and its exponential factor the decay and dec_lo times.
    a.rate2 = blendedRate(a.env2Start, hiWeight, W[Tables::kDecayRate + settings.decay], loWeight, loRate());
    a.rate3 = blendedDecayFactor(hiWeight, W[Tables::kDecayScaled + settings.decay], loWeight, loTime());
}

void ToneChannel::hitAnalog(int v) {
    AnalogState& a = analog;
    const int32_t w = pamt();
    decLoWeights(v);

    if (model == ToneModel::Sine) {
        strikeEnvelopePair(a, v, w, a.phase1);
        recomputeAnalog(kDecay);
        return;
    }

    // Timbre envelope: a soft hit on a high envelope adds a quarter of its velocity.
    const int32_t h = hi(a.timbEnvLevel);
    a.timbTarget = hitLevel(h, v);
    if (model == ToneModel::Saw)
        a.timbEnvLevel = tm::withHi(a.timbEnvLevel, a.timbTarget);
    else
        a.timbDecaying = false;

    // Present envelope levels.
    int e = 0;
    int32_t f = 0;
    int32_t o = 0;
    if (model == ToneModel::Saw) {
        f = hi(a.env2);
        o = hi(a.env1);
    } else {
        e = a.envShift;
        f = tm::presentLevel(a.env2, e);
        o = tm::presentLevel(a.env1, e);
    }

    const int32_t oldHi1 = hi(a.env1);
    int32_t n = 0;
    int64_t u = 0;
    int64_t D = 0;
    if (v < f) {
        n = round16(sat40(int64_t{v} * 16384 + int64_t{f} * 65536));
        a.env2 = tm::withHi(a.env2, n);
        u = int64_t{2} * n * w;
        a.env1 = tm::withHi(a.env1, round16(u));
        const int64_t old = int64_t{oldHi1} * (int64_t{1} << 17);
        D = int64_t{f} * 65536 + tm::shiftByExponent(old, e);
    } else {
        n = v;
        a.env2 = tm::withHi(a.env2, v);
        u = int64_t{2} * v * w;
        a.env1 = tm::withHi(a.env1, round16(u));
        D = int64_t{f} * 65536 + sat40(int64_t{4} * w * o);
    }

    const int64_t G = fx::reduce16(sat40(D) >> 2);  // the old level
    const int32_t H = sat16(G);
    const int64_t E = sat40(sat40(2 * u) + int64_t{n} * 65536);
    const int32_t K = round16(E >> 2);  // the new level
    a.env1Start = hi(a.env1);
    a.env2Start = hi(a.env2);

    if (model != ToneModel::Saw) {
        const int sh = std::min(e, 15);
        for (int32_t& stage : a.lp) stage = wrap16(stage) >> sh;
        if (model == ToneModel::HpSquare) {
            a.hp1 = wrap16(a.hp1) >> sh;
            a.hp2 = wrap16(a.hp2) >> sh;
            a.hp3 = wrap16(a.hp3) >> sh;
        }
        a.envShift = 0;
    }

    // Phase continuity: the ratio of old to new level scales the phases.
    const int64_t q = tm::ratioQ15(H, K == 0 ? 1 : K);
    const uint32_t N = (q >= -32768 && q <= 32767) ? (static_cast<uint32_t>(2 * q) & 0xFFFFu) : 0xFFFEu;

    if (model == ToneModel::Triangle) {
        if (G == 0) {
            a.phase1 = a.phase2 = 0x4000;
        } else if (H < K) {
            const uint32_t p = a.phase1;
            const uint32_t top = p & 0x8000u;
            const uint32_t p2 = (top + ((p * N) >> 16) - (((top | 0x4000u) * N) >> 16) + 0x4000u) & 0xFFFFu;
            a.phase1 = static_cast<uint16_t>(p2);
            const uint32_t c = p2 & 0x8000u;
            uint32_t folded = a.phase2;
            if ((folded & 0x8000u) != c) folded = 0xFFFFu - folded;
            a.phase2 = static_cast<uint16_t>((c + 0x4000u - (((c + 0x4000u) * N) >> 16) + ((folded * N) >> 16)) & 0xFFFFu);
        }
    } else if (model == ToneModel::Saw) {
        if (H < K) {
            auto scale = [N](uint16_t& phase) {
                const uint32_t p = phase;
                const uint32_t r = p >= 0x8000u ? 0x8000u + (((p - 0x8000u) * N) >> 16)
                                                : 0x8000u - (((0x8000u - p) * N) >> 16);
                phase = static_cast<uint16_t>(r & 0xFFFFu);
            };
            scale(a.phase1);
            scale(a.phase2);
        }
    } else if (model == ToneModel::Pulse) {
        if (G <= 1040) a.phase1 = 0;
    }

    recomputeAnalog(kDecay);
}

void ToneChannel::tickAnalogF2() {
    AnalogState& a = analog;
    a.env1 = tm::decayLin(a.env1, a.rate1);

    if (model != ToneModel::Sine) {
        // The filter base, the envelope depth and the decay factor of the settings,
        // formed by recomputeAnalog.
        const TimbreWords& w = a.timbreWords;
        const int32_t base = w.base;
        const int32_t depth = w.depth;

        if (a.timbDecaying) {
            a.timbEnvLevel = tm::decayExp(a.timbEnvLevel, w.decay);
        } else {
            const uint32_t target =
                static_cast<uint32_t>(model == ToneModel::Saw ? a.env2Start : a.timbTarget) & 0xFFFFu;
            const uint32_t raised = static_cast<uint32_t>(hi(a.timbEnvLevel) + 1721) & 0xFFFFu;
            if (raised < target) {
                a.timbEnvLevel = tm::withHi(a.timbEnvLevel, hi(a.timbEnvLevel) + 1721);
            } else {
                a.timbEnvLevel = tm::withHi(a.timbEnvLevel, static_cast<int32_t>(target));
                a.timbDecaying = true;
            }
        }

        // base, depth and the level are 16-bit: the sum is below 2^32, no 40-bit saturation.
        a.coefA = round16(int64_t{base} * 65536 + int64_t{2} * depth * hi(a.timbEnvLevel));
        a.coefB = wrap16(a.coefA ^ 0x7FFF);
    }

    a.env2 = tm::decayTick(a.env2, a.rate2, a.rate3, settings.decayType == 1);
}

void ToneChannel::tickAnalogF4() {
    if (model != ToneModel::HpSquare) return;
    AnalogState& a = analog;
    // The high-pass coefficients only change with inc[0].
    if (inc[0] == a.hpInc) return;
    a.hpInc = inc[0];
    const int32_t x = std::min(2 * inc[0], 32767);
    const int32_t y = round16(int64_t{x} * 89784);
    const int32_t y2 = mul(y, y);
    const int32_t z = round16(sat40(int64_t{x} * 104856 + int64_t{2} * y2 * y2));
    a.hpA = std::min(32768 - x, 32767);
    a.hpNotA = ~a.hpA;
    a.hpB = mul(a.hpA, wrap16(z + a.hpA));
}

void ToneChannel::tickAnalogF16() {
    if (model == ToneModel::Sine) return;
    AnalogState& a = analog;
    const int32_t g = model == ToneModel::Triangle ? 0x10000000 : 0x20000000;
    // Each slope only changes with its increment and g.
    if (inc[0] != a.slopeInc1 || g != a.slopeG1) {
        slopeOf(inc[0], g, a.slope1, a.slopeShift1, a.reach1, a.span1);
        a.slopeInc1 = inc[0];
        a.slopeG1 = g;
    }
    if (model == ToneModel::Pulse) return;

    const int32_t inc2 = secondIncrement(a, inc[0], settings.spectra);
    if (inc2 != a.slopeInc2 || g != a.slopeG2) {
        slopeOf(inc2, g, a.slope2, a.slopeShift2, a.reach2, a.span2);
        a.slopeInc2 = inc2;
        a.slopeG2 = g;
    }
    a.oscMix = round16(sat40(int64_t{a.oscMix} * 65022 + 0x800000 + (settings.spectra == 50 ? 0x7FFE00 : 0)));
}

void ToneChannel::tickAnalogF256() {
    AnalogState& a = analog;
    const bool always = model == ToneModel::Square || model == ToneModel::HpSquare;
    const bool expOnly = model == ToneModel::Sine || model == ToneModel::Triangle || model == ToneModel::Pulse;
    if (!(always || (expOnly && settings.decayType == 0))) return;
    if (!(a.envShift <= 15 && a.env1 < 0x40000000 && a.env2 < 0x40000000)) return;

    a.rate1 = tm::wholeDouble(a.rate1);
    if (always) a.rate2 = tm::wholeDouble(a.rate2);
    a.env1 = tm::upperDouble(a.env1);
    a.env2 = tm::upperDouble(a.env2);
    if (model != ToneModel::Sine)
        for (int32_t& stage : a.lp) stage = tm::smallDouble(stage);
    if (model == ToneModel::HpSquare) {
        a.hp1 = tm::smallDouble(a.hp1);
        a.hp2 = tm::smallDouble(a.hp2);
        a.hp3 = tm::smallDouble(a.hp3);
    }
    a.envShift += 1;
}

// One frame of each analog model. Every model's output word is scaled by 4
// (the HP square, which has its own high-pass gain, by 2) into the 40-bit result.
//
// Ranges the frame path relies on: phases' saws, the triangle and the mix weights
// are 16-bit; the envelope levels hi(env1), hi(env2) are 16-bit; gain is a Q15 gain
// (0..32767), so g3 = round16(gain x 46396) is within 0..23197; envShift is 0 after a
// hit and grows by one per renormalisation only while it is <= 15, so it stays
// within 0..16 and shiftByExponent(v, envShift) is v >> envShift. The bounds of the
// sums left unsaturated are given where they are formed.
int64_t ToneChannel::processSine() {
    AnalogState& a = analog;
    const int32_t y = tm::interpSine(sine, a.phase1);
    a.phase1 = static_cast<uint16_t>(a.phase1 + inc[0]);
    const int64_t x = envelopeOf(a, y) >> a.envShift;
    // |x >> 2| < 2^32 and |gain| <= 32768: wmul does not saturate, nor does the x4.
    return 4 * wmulGain(x >> 2, gain);
}

int64_t ToneChannel::processTriangle() {
    AnalogState& a = analog;
    const int32_t inc0 = inc[0];
    const int32_t inc2 = a.inc2;  // current: see recomputeAnalog
    const int32_t mixA = a.oscMix;
    const int32_t mixB = a.oscMix ^ 0x7FFF;
    const int32_t g3 = round16(int64_t{gain} * 46396);
    a.phase1 = static_cast<uint16_t>(a.phase1 + inc0);
    const int32_t t1 = round16(triangle(a.phase1, inc0, a.slope1, a.slopeShift1));
    a.phase2 = static_cast<uint16_t>(a.phase2 + inc2);
    const int32_t t2 = round16(triangle(a.phase2, inc2, a.slope2, a.slopeShift2));
    // |mixA t1 + mixB t2| <= 2^31: four times it is below 2^33, no saturation acts.
    const int32_t m = round16(4 * (int64_t{mixA} * t1 + int64_t{mixB} * t2));
    const int32_t x = round16(envelopeOf(a, m) >> 2);
    const int64_t y = lowPass4(a, x) >> a.envShift;
    return 4 * wmulGain(y, g3);
}

int64_t ToneChannel::processSaw() {
    AnalogState& a = analog;
    const int32_t inc2 = a.inc2;  // current: see recomputeAnalog
    const int32_t mixA = a.oscMix;
    const int32_t mixB = a.oscMix ^ 0x7FFF;
    a.phase1 = static_cast<uint16_t>(a.phase1 + inc[0]);
    a.phase2 = static_cast<uint16_t>(a.phase2 + inc2);
    // |mix| <= 2^31, so sat40(2 mix) >> 1 is mix itself.
    const int64_t mix = int64_t{mixA} * sawFrame(a.phase1, a.slope1, a.slopeShift1, a.reach1, a.span1) +
                        int64_t{mixB} * sawFrame(a.phase2, a.slope2, a.slopeShift2, a.reach2, a.span2);
    const int32_t m = round16(mix);
    const int64_t d = envelopeOf(a, m);
    // Wide four-pole low-pass on 16.16 words; the coefB terms read the old words.
    // Each wmul of a Q15 coefficient is below 2^31 + 2^16, so no sum saturates;
    // for a 32-bit word x the product is (x g) >> 15 exactly.
    auto wq = [](int32_t x, int32_t g) { return (int64_t{x} * g) >> 15; };
    const int64_t t0 = wmulGain(d >> 2, a.coefA) + wq(a.lpWide[0], a.coefB);
    a.lpWide[0] = word(t0);
    const int64_t t1 = wq(a.lpWide[1], a.coefB) + wq(a.lpWide[0], a.coefA);
    a.lpWide[1] = word(t1);
    const int64_t t2 = wq(a.lpWide[2], a.coefB) + wq(a.lpWide[1], a.coefA);
    a.lpWide[2] = word(t2);
    const int64_t t3 = wq(a.lpWide[3], a.coefB) + wq(a.lpWide[2], a.coefA);
    a.lpWide[3] = word(t3);
    return 4 * wq(a.lpWide[3], gain);
}

int64_t ToneChannel::processSquare() {
    return squareFrame<false>(analog, inc[0], analog.inc2, gain);  // inc2 current: see recomputeAnalog
}

int64_t ToneChannel::processHpSquare() {
    return squareFrame<true>(analog, inc[0], analog.inc2, gain);  // inc2 current: see recomputeAnalog
}

int64_t ToneChannel::processPulse() {
    AnalogState& a = analog;
    a.phase1 = static_cast<uint16_t>(a.phase1 + inc[0]);
    const uint16_t w = pulseWidth(settings.spectra);
    const int32_t diff = sawFrame(static_cast<uint16_t>(a.phase1 + w), a.slope1, a.slopeShift1, a.reach1, a.span1) -
                         sawFrame(a.phase1, a.slope1, a.slopeShift1, a.reach1, a.span1);
    // |diff| <= 2^16: diff x 2^16 does not saturate, and its half is diff x 2^15.
    const int32_t x = round16(int64_t{diff} * 32768);
    const int64_t env = envelopeOf(a, x);
    const int64_t y = lowPass4(a, round16(env >> 2)) >> a.envShift;
    return 4 * wmulGain(y, round16(int64_t{gain} * 46396));
}

void ToneChannel::killAnalog() {
    analog.rate1 = 0x00800000;
    analog.rate2 = 0x00800000;
    analog.rate3 = 0x400;
}

void ToneChannel::enterAnalog() {
    analog.env1 = 0;
    analog.env2 = 0;
    if (model != ToneModel::Sine) analog.timbEnvLevel = 0;
}

}  // namespace tavo
