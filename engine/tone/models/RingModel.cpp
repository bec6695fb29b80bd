// Ring tone model (model 7): ten sine partials placed by the wave's ring steps,
// ring-modulated by a sine near twice the fundamental, through a four-stage
// one-pole low-pass whose cutoff follows pitch, timbre and a filter envelope.
// A hit strikes partials 0 and 1 with a shared transient plus their own
// envelopes and merges randomised levels into the others.

#include <algorithm>

#include "engine/core/Tables.h"
#include "engine/tone/ToneChannel.h"
#include "engine/tone/ToneModelSupport.h"

namespace tavo {

namespace {

constexpr int kFilterRise = 3441;

}  // namespace

void ToneChannel::hitRing(int v, ToneRandom& random, int channel) {
    RingState& r = ring;

    // 1, 2. The further the sound has decayed, the more the partial gains scatter
    // (downwards only: an undisturbed draw gives full gain).
    const int e = r.exponent;
    const int depth = e > 15 ? 32767 : ((32767 >> e) ^ 32767);
    r.strikeLevel = 32767;
    for (size_t i = 0; i < 9; ++i) {
        const int x = round16(int64_t{random.next(channel)} * (i == 0 ? depth >> 1 : depth) * 2);
        r.gain[i] = static_cast<int32_t>(std::min<int64_t>(fx::reduce16(int64_t{(x + 32768) & 0x1FFFE} * 65534), 32767));
    }

    // 3, 4.
    decLoWeights(v);
    const int f = hi(r.filterEnv);
    r.filterTarget = hitLevel(f, v);
    r.filterFalling = 0;

    // 5..7. Partial 0 (with the transient env1 shared by partials 0 and 1).
    const int w = pamt();
    strikeAtLevel(v, w, r.strikeLevel, e, r.env1, r.env[0], r.phase[0]);
    r.level1 = hi(r.env1);
    r.level[0] = hi(r.env[0]);

    // 8. Partials 1..9 merge their new levels with what still sounds.
    const int half = v >> 1;
    for (size_t k = 1; k < 10; ++k) {
        r.level[k] = mergePartial(r.env[k], half, r.gain[k - 1], e, r.phase[k], true);
    }

    // 9. The low-pass stages come back to the new scale (they are not cleared).
    // (A 16-bit value shifted by 15 is already -1 or 0, as by any larger count.)
    const int sh = std::min(e, 15);
    for (int32_t& s : r.stage) s = wrap16(s) >> sh;

    // 10.
    r.exponent = 0;
    recomputeRing(kDecay);
}

void ToneChannel::recomputeRing(int mask) {
    RingState& r = ring;
    // The modulator's spectra word. Every spectra change and every switch to this
    // model recomputes, so latching it here keeps it current; the modulator
    // increment made from it is dropped.
    const int32_t* V = ToneTables::get()->V;
    r.modRatio = V[ToneTables::kQuarterToneRatio + settings.spectra];
    r.modIncFor = -1;
    ringIncrementsMoved();
    // Likewise the cutoff words and the filter envelope's decay the 4-frame tick
    // reads: pitch, timbre, timbre envelope and timbre decay each recompute when
    // they change.
    const int timbreWord = amount50(settings.timbre);
    const int envWord = amount50(settings.timbEnv);
    r.cutoffBase = std::min(mul(timbreWord, timbreWord) + V[ToneTables::kOnePole + settings.pitch], 32767);
    r.cutoffDepth = mul(envWord, envWord);
    r.filterDecay = timbreDecayFactor(settings.timbDec, false);

    if ((mask & kDecay) == 0) return;
    const int32_t* W = Tables::get()->W;
    const int32_t c = W[Tables::kDecayRate + settings.decay];
    const int32_t d = loRate();

    // fx::wordFit: word's value, with one test while the product fits 32 bits.
    r.step1 = fx::wordFit(wmul(ToneTables::get()->V[ToneTables::kTimeRates + settings.decay], r.level1));
    // The rate words are 32-bit and every level a 16-bit value (an envelope's upper
    // half or a merge's result), so hitStep32 gives blendedStep's words.
    if (loWeight == 0) {
        // Without dec_lo (its weight 0 whenever decLo is 0) the same steps with the
        // dec_lo term folded away: mul(level, 0) is 0, and so is wmul of it.
        for (size_t k = 0; k < 10; ++k) r.step[k] = hitStep32(r.level[k], hiWeight, c, 0, 0);
    } else {
        for (size_t k = 0; k < 10; ++k) r.step[k] = hitStep32(r.level[k], hiWeight, c, loWeight, d);
    }
    r.rate = blendedDecayFactor(hiWeight, W[Tables::kDecayScaled + settings.decay], loWeight, loTime(), 17);
}

int64_t ToneChannel::processRing() {
    RingState& r = ring;
    const int16_t* s = Tables::get()->s;

    // 1, 2. The partials; env1 carries the strike transient of partials 0 and 1.
    // Sines are within +-32767 and envelope levels (upper halves) within +-32768,
    // so each product is at most 2^30 and the whole sum A = 2 B, of weight 28, below 2^35:
    // the 40-bit saturations after each addition cannot act, and the two terms of
    // partials 0 and 1 group into one product each (same value). Each partial is
    // read at its phase before the step. The phases are 16-bit lanes, so the table
    // positions and the steps are vector shifts and adds (16 lanes, of which the
    // first ten are read), while the table reads and the sum stay scalar (a vector
    // form of the 64-bit sum would cost more than it saves).
    std::array<uint16_t, 16> at;
    for (size_t k = 0; k < 16; ++k) at[k] = static_cast<uint16_t>(r.phase[k] >> 5);
    for (size_t k = 0; k < 16; ++k) r.phase[k] = static_cast<uint16_t>(r.phase[k] + inc16[k]);
    const int64_t e2 = 2 * int64_t{hi(r.env1)};
    int64_t B = 0;
    for (size_t k = 0; k < 10; ++k) B += int64_t{s[at[k]]} * (hi(r.env[k]) + (k < 2 ? e2 : 0));

    // 3. The modulator, about twice the fundamental, stretched by spectra. Its
    // increment depends only on inc[0] and the spectra word; ringIncrementsMoved
    // keeps it current (see there).
    const int64_t m = s[r.modPhase >> 5];
    r.modPhase = (r.modPhase + static_cast<uint32_t>(r.modInc)) & 0xFFFFu;

    // 4, 5. Ring modulation: x (1 + 2m / 32768). |A >> 4| < 28 x 2^26, so x stays
    // within +-28673 and needs no 16-bit saturation; |(2m + 32768) x x x 2| < 2^33.
    const int64_t x = fx::reduce16(B >> 3);  // A = 2 B, so A >> 4 = B >> 3
    const int64_t z = round16((2 * m + 32768) * x * 2);

    // 6. Four one-pole stages. Every stage value is 16-bit: a round16 result, the
    // hit's wrap16(s) >> sh, or a renormalisation doubling (smallDouble keeps 16
    // bits); z is a round16 result and the coefficients are 16-bit, so each sum
    // stays below 2^32: no 40-bit saturation.
    const int64_t b2 = 2 * int64_t{r.coefB};
    const int64_t c2 = 2 * int64_t{r.coefC};
    int64_t input = z;
    int64_t T = 0;
    if (static_cast<uint32_t>(r.coefC) <= 32767u) [[likely]] {
        // The 4-frame tick sets coefB = coefC ^ 32767 with coefC, which for coefC in
        // 0..32767 is 32767 - coefC (before the first tick both are 0). Then |T| <=
        // 2 x 32767 x 32768 < 2^31, so round16(T) is within -32767..32767 without
        // its saturation, and the last T >> exponent is a 32-bit word, whose product
        // with the Q15 gain is one multiply and shift (fx::wordMulQ15). Same values.
        for (size_t i = 0; i < 4; ++i) {
            T = r.stage[i] * b2 + input * c2;
            input = fx::reduce16(T);
            r.stage[i] = static_cast<int32_t>(input);
        }
        return fx::wordMulQ15(static_cast<int32_t>(T >> r.exponent), gain) * 2;
    }
    for (size_t i = 0; i < 4; ++i) {
        T = r.stage[i] * b2 + input * c2;
        r.stage[i] = round16(T);
        input = r.stage[i];
    }

    // 7, 8. The exponent is 0..16 (0 at a hit, one more per renormalisation while
    // at most 15); gain is 0..32767, so the product stays below 2^31 + 2^16 and its
    // doubling needs no saturation.
    T >>= r.exponent;
    return fx::wmulQ15(T, gain) * 2;
}

// The modulator increment of inc[0] and the spectra word. It only changes with
// those two: the increments' computation runs this after every computation, and
// recomputeRing (which latches the spectra word at every spectra change and every
// switch to this model) runs it after dropping the kept one. So the frame always
// reads the increment of the present inc[0] and spectra word.
// |ratio x inc[0] x 32| <= 16864 x 32767 x 32 < 2^35: no 40-bit saturation.
void ToneChannel::ringIncrementsMoved() {
    RingState& r = ring;
    if (inc[0] != r.modIncFor) {
        r.modIncFor = inc[0];
        r.modInc = round16(int64_t{r.modRatio} * inc[0] * 32);
    }
}

void ToneChannel::tickRingF4() {
    RingState& r = ring;

    // 1.
    r.env1 = tm::decayLin(r.env1, r.step1);

    // 2. The filter envelope rises to its target, then decays by timbre decay.
    if (r.filterFalling == 1) {
        r.filterEnv = tm::decayExp(r.filterEnv, r.filterDecay);
    } else {
        const uint16_t raised = static_cast<uint16_t>(hi(r.filterEnv) + kFilterRise);
        if (raised < static_cast<uint16_t>(r.filterTarget)) {
            r.filterEnv = tm::withHi(r.filterEnv, hi(r.filterEnv) + kFilterRise);
        } else {
            r.filterEnv = tm::withHi(r.filterEnv, r.filterTarget);
            r.filterFalling = 1;
        }
    }

    // 3. The cutoff from pitch, timbre and the filter envelope.
    // cutoffBase <= 32767 and 0 <= cutoffDepth <= 32767, so the sum stays below
    // 2^32 in magnitude: no 40-bit saturation.
    r.coefC = round16(int64_t{r.cutoffBase} * 65536 + int64_t{r.cutoffDepth} * hi(r.filterEnv) * 2);
    r.coefB = wrap16(r.coefC ^ 32767);

    // 4.
    const bool linear = settings.decayType == 1;
    for (size_t k = 0; k < 10; ++k) r.env[k] = tm::decayTick(r.env[k], r.step[k], r.rate, linear);
}

void ToneChannel::renormRing() {
    RingState& r = ring;
    if (r.exponent > 15 || r.stage[0] > 0x3FFF) return;
    for (int32_t env : r.env) {
        if (env > 0x3FFFFFFF) return;
    }
    doublePartials(r);
    for (int32_t& s : r.stage) s = tm::smallDouble(s);
    ++r.exponent;
}

void ToneChannel::killRing() {
    ring.step1 = 0x00800000;
    for (int32_t& s : ring.step) s = 0x00800000;
    ring.rate = 0x400;
}

void ToneChannel::enterRing() {
    ring.env1 = 0;
    for (int32_t& e : ring.env) e = 0;
    ring.filterEnv = 0;
}

}  // namespace tavo
