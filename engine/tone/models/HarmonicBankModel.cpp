// Harmonic bank tone models: model 11 (two partials, envelope tick every 2nd
// frame) and model 12 (sixteen partials, envelope tick every 4th frame).
//
// A hit draws each partial's level from the wave's levels, randomised per partial
// from the channel's stream, rolls off the partials above a timbre-controlled
// count, and merges the new levels with what still sounds. Each partial decays by
// its own step or rate, stretched from partial to partial by timbre decay.

#include <algorithm>

#include "engine/core/Tables.h"
#include "engine/tone/ToneChannel.h"
#include "engine/tone/ToneModelSupport.h"

namespace tavo {

namespace {

constexpr int32_t kMinTime = 205;

// The unsigned minimum of a rate word and the maximum rate.
int32_t capRate(int32_t r) {
    return static_cast<uint32_t>(r) < static_cast<uint32_t>(kMaxRate) ? r : kMaxRate;
}

// timbre as a Q15 word (rint(timbre x 655.36), 32767 from 50).
int timbreWord(int timbre) {
    if (timbre >= 50) return 32767;
    return (timbre * 16384 * 2 + 25) / 50;  // x / 25 rounded; no ties occur
}

// The number of partials after partial 0 that keep the base decay.
int timbreCount(int count, int timbre) { return round16(int64_t{count - 1} * timbreWord(timbre) * 2); }

int partialsOf(ToneModel m) { return m == ToneModel::BankPair ? 2 : 16; }

// Rewrites the sounding levels from the envelope words (all sixteen: a fixed trip
// count the compiler vectorises; the words a model does not move give what they held).
void syncSounding(BankState& b) {
    for (size_t k = 0; k < 16; ++k) b.sounding[k] = hi(b.env[k]);
    b.sounding[0] += 2 * int64_t{hi(b.env1)};
}

}  // namespace

void ToneChannel::bankTimeWords() {
    BankState& b = bank;
    // The words depend on these settings only; when they are the ones the words
    // were computed from, computing again would give the same words.
    const std::array<int32_t, 6> key{static_cast<int32_t>(model), settings.wave,   settings.decay,
                                     loIndex,                     settings.timbre, settings.timbDec};
    if (key == b.timeKey) return;
    b.timeKey = key;
    b.ratesValid = false;

    const int32_t* W = Tables::get()->W;
    const int32_t* V = ToneTables::get()->V;
    const int32_t a = W[Tables::kDecayScaled + settings.decay];
    const int32_t t = loTime();
    const int32_t c = W[Tables::kDecayRate + settings.decay];
    const int32_t d = loRate();
    const TimbreDecayRatios ratios = timbreDecayRatios(V, settings.timbDec);
    const uint32_t cu = static_cast<uint32_t>(c);
    const uint32_t du = static_cast<uint32_t>(d);

    if (model == ToneModel::BankPair) {
        b.timeHi[0] = a;
        b.timeLo[0] = t;
        b.rateHi[0] = static_cast<int32_t>(cu >> 1);
        b.rateLo[0] = d;
        const DecayWords second = fourStepsOn(ratios, a, t, c, d, kMinTime);
        b.timeHi[1] = second.timeHi;
        b.timeLo[1] = second.timeLo;
        b.rateHi[1] = second.rateHi;
        b.rateLo[1] = second.rateLo;
        return;
    }

    const BankWave& wave = bankWave(settings.wave);
    const int n = wave.count;
    b.timbreCount = timbreCount(n, settings.timbre);
    b.timeHi[0] = a;
    b.timeLo[0] = t;
    b.rateHi[0] = c;
    b.rateLo[0] = d;
    tm::RunningProduct g, f;
    for (int k = 1; k < n && k < 16; ++k) {
        const size_t i = static_cast<size_t>(k);
        if (k <= b.timbreCount) {
            b.timeHi[i] = std::max(a, kMinTime);
            b.timeLo[i] = std::max(t, kMinTime);
            b.rateHi[i] = capRate(c);
            b.rateLo[i] = capRate(d);
        } else {
            g.step(ratios.pe, ratios.pm);
            f.step(ratios.qe, ratios.qm);
            b.timeHi[i] = std::max(kMinTime, tm::pfscale(a, g.g, g.e));
            b.timeLo[i] = std::max(kMinTime, tm::pfscale(t, g.g, g.e));
            b.rateHi[i] = rateWord(tm::pfscale(wrap16(cu >> 9), f.g, f.e));
            b.rateLo[i] = rateWord(tm::pfscale(wrap16(du >> 9), f.g, f.e));
        }
    }
}

void ToneChannel::recomputeBank(int mask) {
    if ((mask & kDecay) == 0) return;
    bankTimeWords();

    BankState& b = bank;
    const bool pair = model == ToneModel::BankPair;
    const uint32_t timeRate = static_cast<uint32_t>(ToneTables::get()->V[ToneTables::kTimeRates + settings.decay]);
    b.step1 = fx::wordFit(wmul(static_cast<int64_t>(timeRate >> (pair ? 1 : 0)), b.level1));  // word's value

    const size_t partials = static_cast<size_t>(partialsOf(model));
    // Every level is a 16-bit value (an envelope's upper half or a merge's result), so
    // hitStep32 gives blendedStep32's words.
    if (loWeight == 0) {
        // Without dec_lo (its weight 0 whenever decLo is 0) the same steps with the
        // dec_lo term folded away: mul(level, 0) is 0, and so is its product.
        for (size_t i = 0; i < partials; ++i) b.step[i] = hitStep32(b.level[i], hiWeight, b.rateHi[i], 0, 0);
    } else {
        for (size_t i = 0; i < partials; ++i) {
            b.step[i] = hitStep32(b.level[i], hiWeight, b.rateHi[i], loWeight, b.rateLo[i]);
        }
    }
    // The decay factors depend on the time words and the dec_lo weights only.
    if (!b.ratesValid || b.rateHiWeight != hiWeight || b.rateLoWeight != loWeight) {
        for (size_t i = 0; i < partials; ++i) {
            b.rate[i] = blendedDecayFactor(hiWeight, b.timeHi[i], loWeight, b.timeLo[i], pair ? 16 : 17);
        }
        b.ratesValid = true;
        b.rateHiWeight = hiWeight;
        b.rateLoWeight = loWeight;
    }
}

void ToneChannel::hitBank(int v, ToneRandom& random, int channel) {
    BankState& b = bank;
    const BankWave& wave = bankWave(settings.wave);
    const bool pair = model == ToneModel::BankPair;
    const int n = pair ? 2 : wave.count;
    const int32_t* V = ToneTables::get()->V;

    // 1. How many partials keep their level, and how much the levels scatter: the
    // further the sound has decayed, the more random the new levels.
    const int c = timbreCount(n, settings.timbre);
    const int depth = pair ? 0 : (b.exponent > 15 ? 32767 : ((32767 >> b.exponent) ^ 32767));
    auto draw = [&](int i) {
        return round16(int64_t{random.next(channel)} * (i == 1 ? depth >> 1 : depth) * 2);
    };

    // 2, 3. Partial 0 and the direct partials.
    b.hit[0] = wave.levels[0];
    for (size_t i = 1; i < 16; ++i) b.hit[i] = 0;
    int m = 1;
    if (c > 0 && n >= 2) {
        for (int i = 1;; ++i) {
            const int r = draw(i);
            b.hit[static_cast<size_t>(i)] =
                round16(sat40(int64_t{(r + 32768) & 0x1FFFE} * wave.levels[static_cast<size_t>(i)] * 2));
            m = i + 1;
            if (i >= c || i + 1 >= n) break;
        }
    }

    // 4. The rolled-off partials m .. n - 1, each one gain step below the last.
    if (m < n) {
        const int e = amount50(settings.timbEnv);
        const int o = round16(int64_t{v} * e * 2);
        tm::RunningProduct g;
        if (o >= 8192) {
            const uint32_t y = (static_cast<uint32_t>(2 * o + 0x1C000) & 0x1FFFEu) * 43692u;
            const int x = static_cast<int>(std::min<int64_t>(fx::reduce16(static_cast<int64_t>(y)), 32767));
            const int j = static_cast<int>(fx::reduce16(int64_t{x} * 254));
            const int pe = V[ToneTables::kGainPairs + 2 * j];
            const int pm = V[ToneTables::kGainPairs + 1 + 2 * j];
            // Every gain pair's mantissa is 1..32767 (the gain table's construction), so
            // g stays >= 0, and every wave level is 0..32767: the non-negative forms
            // apply. Q is nsb(g), carried from step to step.
            const int P = tm::nsb(pm);
            int Q = tm::RunningProduct::nsbShort(g.g);
            for (int i = m; i < n; ++i) {
                const int r = draw(i);
                g.stepNonNeg(pe, pm, P, Q);
                Q = tm::RunningProduct::nsbShort(g.g);
                const int a = tm::pfscaleNonNeg(wave.levels[static_cast<size_t>(i)], g.g, g.e);
                b.hit[static_cast<size_t>(i)] = round16(int64_t{a} * ((2 * r + 65536) & 0x3FFFC));
            }
        } else {
            const int q = round16(int64_t{4 * o} * (4 * o) * 2);
            const int pe = V[ToneTables::kGainPairs];
            const int pm = V[ToneTables::kGainPairs + 1];
            // As above, and q (a rounded square) is >= 0 too; nsb(g) of each step serves
            // the product with q and the next step.
            const int P = tm::nsb(pm);
            const int Pq = tm::nsb(q);
            int Q = tm::RunningProduct::nsbShort(g.g);
            for (int i = m; i < n; ++i) {
                const int r = draw(i);
                g.stepNonNeg(pe, pm, P, Q);
                Q = tm::RunningProduct::nsbShort(g.g);
                tm::RunningProduct h = g;  // g x q, not carried to the next partial
                h.stepNonNeg(0, q, Pq, Q);
                const int a = tm::pfscaleNonNeg(wave.levels[static_cast<size_t>(i)], h.g, h.e);
                b.hit[static_cast<size_t>(i)] = round16(int64_t{a} * ((2 * r + 65536) & 0x3FFFC));
            }
        }
    }

    // 5..8. Partial 0: a two-part strike.
    decLoWeights(v);
    const int w = pamt();
    const int e0 = b.exponent;
    strikeAtLevel(v, w, wave.levels[0], e0, b.env1, b.env[0], b.phase[0]);
    b.level1 = hi(b.env1);
    b.level[0] = hi(b.env[0]);

    // 9. The other partials merge their new levels with what still sounds.
    const int half = v >> 1;
    const int last = pair ? 1 : 15;
    // Partial 1 with the coarse phase reading, the rest with the fine one.
    b.level[1] = mergePartial(b.env[1], half, b.hit[1], e0, b.phase[1], false);
    for (int j = 2; j <= last; ++j) {
        const size_t k = static_cast<size_t>(j);
        b.level[k] = mergePartial(b.env[k], half, b.hit[k], e0, b.phase[k], true);
    }

    syncSounding(b);

    // 10.
    b.exponent = 0;
    recomputeBank(kDecay);
}

int64_t ToneChannel::processBankPair() {
    BankState& b = bank;
    const int16_t* s = sine;
    const int64_t d0 = tm::interpSine(s, b.phase[0]);
    int64_t S = sat40(4 * d0 * hi(b.env1)) + 2 * d0 * hi(b.env[0]);
    const int64_t d1 = tm::interpSine(s, b.phase[1]);
    S = sat40(S + 2 * d1 * hi(b.env[1]));
    b.phase[0] = static_cast<uint16_t>(b.phase[0] + inc[0]);
    b.phase[1] = static_cast<uint16_t>(b.phase[1] + inc[1]);
    S >>= std::min(b.exponent, 16);
    return sat40(fx::shl64(wmul(S >> 3, gain), 3));
}

int64_t ToneChannel::processBank() {
    BankState& b = bank;
    const int16_t* s = sine;

    // Partial 0 reads the sine interpolated, partials 1..15 at the table point
    // below their phase. The table positions are taken before the phases move.
    const int fraction0 = b.phase[0] & 31;
    std::array<uint16_t, 16> at;
    for (size_t k = 0; k < 16; ++k) at[k] = static_cast<uint16_t>(b.phase[k] >> 5);
    for (size_t k = 0; k < 16; ++k) b.phase[k] = static_cast<uint16_t>(b.phase[k] + inc16[k]);
    // tm::interpSine(s, phase 0) with its table position at[0] in hand, in its short
    // form: neighbouring entries of the sine differ by at most 101, so the 16-bit wrap
    // of their difference cannot act, and (f x 2048 x diff) >> 16 is (f x diff) >> 5
    // (the floor of a multiple of 2^11 over 2^16). Same values.
    const int64_t d0 = s[at[0]] + ((fraction0 * (s[at[0] + 1] - s[at[0]])) >> 5);
    // Odd and even partials in two sums: two short chains of additions, and a form
    // the compiler keeps as scalar loads and multiplies (the table reads cannot be
    // vectorised, and a vector product costs more than it saves here).
    // The levels are read from the sounding words, hi(env[k]) as 64-bit values.
    int64_t odd = 0, even = 0;
    for (size_t k = 1; k < 16; k += 2) odd += int64_t{s[at[k]]} * b.sounding[k];
    for (size_t k = 2; k < 16; k += 2) even += int64_t{s[at[k]]} * b.sounding[k];
    const int64_t sum = odd + even;

    // The sum is 4 d0 hi(env1) + 2 d0 hi(env[0]) + 2 sum of the partials, taken
    // here as twice T. |d0| < 2^16 and every level and table value is a signed
    // 16-bit value, so |2 T| < 2^33 + 2^32 + 15 x 2^31 < 2^36: none of the 40-bit
    // saturations of the sum can act. Halving T's shift gives (2 T) >> n exactly
    // (n >= 4), and the exponent and output shifts add. The exponent is at most 16
    // (a hit sets 0, renormBank raises it only from 15 or less), so its clamp to
    // 16 is left out; outShift holds the wave's shift + 3, the output shift less
    // the halving.
    const int64_t T = d0 * b.sounding[0] + sum;  // sounding[0] = 2 hi(env1) + hi(env[0])
    const int64_t S = T >> (b.exponent + b.outShift);

    // gain is Q15 (0..32767), so the product stays below 2^31 + 2^16 in magnitude
    // whatever S is, and times 16 below 2^36: neither saturation can act.
    return fx::shl64(fx::wmulQ15Fit(S, gain), 4);
}

void ToneChannel::tickBankF2F4() {
    BankState& b = bank;
    b.env1 = tm::decayLin(b.env1, b.step1);
    const size_t partials = static_cast<size_t>(partialsOf(model));
    if (settings.decayType == 1) {
        for (size_t k = 0; k < partials; ++k) b.env[k] = tm::decayLin(b.env[k], b.step[k]);
    } else {
        for (size_t k = 0; k < partials; ++k) b.env[k] = tm::decayExp(b.env[k], b.rate[k]);
    }
    syncSounding(b);
}

void ToneChannel::renormBank() {
    BankState& b = bank;
    if (b.exponent > 15 || b.env1 > 0x3FFFFFFF) return;
    const size_t guarded = static_cast<size_t>(partialsOf(model));
    for (size_t k = 0; k < guarded; ++k) {
        if (b.env[k] > 0x3FFFFFFF) return;
    }
    doublePartials(b);
    syncSounding(b);
    ++b.exponent;
}

void ToneChannel::killBank() {
    bank.ratesValid = false;
    bank.step1 = 0x00800000;
    for (size_t k = 0; k < 16; ++k) {
        bank.step[k] = 0x00800000;
        bank.rate[k] = 0x400;
    }
}

void ToneChannel::enterBank() {
    // Every wave's output shift is 0..2.
    if (model == ToneModel::Bank) bank.outShift = bankWave(settings.wave).shift + 3;
    bank.env1 = 0;
    const size_t cleared = model == ToneModel::BankPair ? 2 : 16;
    for (size_t k = 0; k < cleared; ++k) bank.env[k] = 0;
    syncSounding(bank);
}

}  // namespace tavo
