// The envelope half of the noise voice: the block of settings-derived words, the
// per-note values, hits, the 2-frame tick with its segment ends, the 32-frame gate,
// the block-floating-point doubling and the choke.
#include "engine/noise/NoiseChannel.h"

#include "engine/core/FixedPoint.h"
#include "engine/noise/NoiseLanes.h"
#include "engine/core/Tables.h"

#include <algorithm>

namespace tavo {

namespace {

using fx::round16;
using fx::sat40;

// The shift is done unsigned so that a negative upper half is packed without signed overflow.
int32_t composeWord(int32_t upper, uint32_t lower16) {
    return static_cast<int32_t>((static_cast<uint32_t>(upper) << 16) | (lower16 & 0xFFFFu));
}

int32_t divOrZero(int64_t a, int64_t b) { return b == 0 ? 0 : static_cast<int32_t>(a / b); }

}  // namespace

NoiseChannel::NoiseChannel() { rebuildBlock(); }

// Weighted sum of the high and low settings in Q15. With weightHi 32767 and weightLo 0, an h of
// 100 gives 6,553,400 / 65,536 = 99.998, which rounds to 100.
int NoiseChannel::blend(int h, int l) const {
    const int64_t sum = sat40(static_cast<int64_t>(h) * weightHi + static_cast<int64_t>(l) * weightLo);
    return round16(sum * 2);
}

void NoiseChannel::setEnvSettings(const NoiseEnvSettings& s) {
    settings = s;
    // A decLo of 0 leaves lowVelIndex as it was; trigger then sets weightLo to 0, so the low words
    // have no effect.
    if (settings.decLo > 0) lowVelIndex = settings.decLo - 1;
    rebuildBlock();
}

// Clears the whole block first, so words a mode or decay type does not use keep their neutral
// values. Per-note values follow only at the next trigger, but a running note reads attackStep,
// tailRate and tailStep directly in segmentEnd.
void NoiseChannel::rebuildBlock() {
    const auto& W = Tables::get()->W;
    const int mode = std::clamp(settings.mode, 0, 12);
    const int a = std::clamp(settings.attack, 0, 50);
    const int d = std::clamp(settings.decay, 0, 50);
    const int x = std::clamp(lowVelIndex, 0, 50);
    const int type = settings.decayType;

    attackStep = 0;
    expHi = expLo = 0;
    linearHi = linearLo = 0;
    gateHi = gateLo = -1;
    tailRate = tailStep = 0;
    repeatsHi = repeatsLo = 0;
    lengthHi = lengthLo = 0;
    dropHi = dropLo = 0;

    if (mode == 0) {
        // Steps are subtracted from the level in tickF2, so a negative attackStep times a positive
        // distance makes the level rise.
        attackStep = -W[Tables::kAttackRate + a];
        if (type == 0) {
            expHi = W[Tables::kDecayScaled + d];
            expLo = W[Tables::kDecayScaled + x];
        } else if (type == 1) {
            linearHi = W[Tables::kDecayRate + d] >> 1;
            linearLo = W[Tables::kDecayRate + x] >> 1;
        } else if (type == 2) {
            gateHi = W[Tables::kDecayTime16 + d];
            gateLo = W[Tables::kDecayTime16 + x];
        }
        return;
    }

    const bool clap = mode >= 4;
    const int64_t A = W[Tables::kLfoInc + a];
    const int64_t P = W[Tables::kLfoPeriod + a];
    const int64_t D = W[Tables::kDecayTime + d];
    const int64_t E = W[Tables::kDecayTime + x];

    if (mode == 2) {
        attackStep = static_cast<int32_t>(-A);
        linearHi = linearLo = 0x4000000;
        tailStep = 0x4000000;
    } else if (mode == 3) {
        attackStep = static_cast<int32_t>(-2 * A);
        linearHi = linearLo = static_cast<int32_t>(2 * A);
        tailStep = static_cast<int32_t>(2 * A);
    } else {
        attackStep = -536870912;
        linearHi = linearLo = static_cast<int32_t>(A);
        tailStep = mode == 1 ? static_cast<int32_t>(A) : 0;
    }
    tailRate = clap ? kClapTail[static_cast<size_t>(mode - 4)] : 0;

    if (type == 0 || type == 1) {
        repeatsHi = clap ? divOrZero(D, P) : 32767;
        repeatsLo = clap ? divOrZero(E, P) : 32767;
    }
    if (type == 0) {
        // At least 1, because computePerNote takes a lengthHi of 0 to mean that peaks do not
        // shrink by a factor.
        lengthHi = std::max(divOrZero(clap ? 3 * D : D, P), 1);
        lengthLo = std::max(divOrZero(clap ? 3 * E : E, P), 1);
    } else if (type == 1) {
        // Share of the velocity lost at each repeat, in Q15: D = 4P gives 8191, about a quarter. A
        // zero D gives 32767, which leaves no room for a repeat.
        dropHi = static_cast<int32_t>(std::min<int64_t>(D == 0 ? 32767 : P * 32767 / D, 32767));
        dropLo = static_cast<int32_t>(std::min<int64_t>(E == 0 ? 32767 : P * 32767 / E, 32767));
        if (clap) {
            dropHi /= 2;
            dropLo /= 2;
        }
    } else if (type == 2) {
        repeatsHi = divOrZero(D, P);
        repeatsLo = divOrZero(E, P);
    }
}

// Needs weightHi and weightLo already set by trigger for this hit.
void NoiseChannel::computePerNote() {
    const auto& W = Tables::get()->W;
    decayStep = fx::word(sat40(fx::wmul(linearHi, weightHi) + fx::wmul(linearLo, weightLo)));
    gateCount = blend(gateHi, gateLo);
    if (expHi != 0) {
        const int idx = std::clamp(blend(expHi, expLo) >> 5, 0, 1024);
        decayRate = W[Tables::kReciprocal + idx];
    } else {
        decayRate = 0;
    }
    repeatDrop = blend(dropHi, dropLo);
    repeatCount = blend(repeatsHi, repeatsLo);
    repeatFactor = lengthHi != 0 ? envPeakFactor(blend(lengthHi, lengthLo)) + 1 : 32768;
}

void NoiseChannel::trigger(int v, bool echo) {
    if (echo && target != 0) return;
    // Back to exponent 0 first, since the comparisons below need the envelope value at its true
    // scale.
    renormDown();
    peak = peak < v ? v : std::min(peak + (v >> 2), 32767);
    const int cur = envelopeValue();
    // A weaker hit on a settled, louder envelope adds a quarter of itself: value 20000 and v 16000
    // aim at 24000.
    const int V = (target != 0 || cur < v) ? v : std::min(cur + (v >> 2), 32767);
    velocity = V;
    target = V;
    if (settings.decLo != 0) {
        // Up to V = 8192 only the low settings count; above it weightHi grows with the square of
        // the distance, so V = 20480, halfway up, gives it about a quarter. The two weights always
        // sum to 32767.
        const int64_t h = std::min<int64_t>(fx::reduce16(static_cast<int64_t>(std::max(V, 8192) - 8192) * 87380), 32767);
        const int64_t q = fx::reduce16(h * h * 2);
        weightHi = static_cast<int32_t>(q);
        weightLo = static_cast<int32_t>(32767 - q);
    } else {
        weightHi = 32767;
        weightLo = 0;
    }
    computePerNote();
    int diff = static_cast<int16_t>(static_cast<uint16_t>(V - cur));
    // With a difference of 0 the step would be 0 and the level would never pass its target to end
    // the segment.
    if (diff == 0) diff = 1;
    envStep = fx::word(fx::wmul(attackStep, diff));
    rate = 0;
    repeatsLeft = repeatCount;
    gate = -1;
}

void NoiseChannel::tickF2() {
    const uint32_t upper = static_cast<uint32_t>(level) >> 16;
    // The rate part is proportional to the level: a rate of 4096 removes 4096 / 65536 = 1/16 of
    // the value per tick.
    const uint32_t change = upper * static_cast<uint32_t>(rate) + static_cast<uint32_t>(envStep);
    level = static_cast<int32_t>(static_cast<uint32_t>(level) - change);
    // exponent is 0..16 (tickF256 stops at 16), and at 16 the upper half shifted
    // right by 16 is its sign, level >> 31: one shift form covers every exponent.
    const int32_t lvl = (level >> 16) >> exponent;
    if (static_cast<int32_t>(change) >= 0) {
        if (target > lvl) segmentEnd();
    } else {
        // Compared unsigned because a rise may run past 32767: 0x7FFF0000 raised by 0x1FFFC000 is
        // 0x9FFEC000, whose upper half reads as 40958 and still counts as above the target.
        if (static_cast<uint16_t>(lvl) > static_cast<uint16_t>(target)) segmentEnd();
    }
}

// A nonzero target means a peak was reached and the fall begins; a zero target means the fall is
// over and a repeat may start.
void NoiseChannel::segmentEnd() {
    const int32_t T = target;
    // Removes the overshoot before updateCoefs reads the envelope value.
    level = composeWord(T, static_cast<uint32_t>(level));
    updateCoefs();
    envStep = fx::word(fx::wmul(decayStep, T));
    target = 0;
    rate = decayRate;
    if (T != 0) {
        gate = gateCount;
        // No repeats left: this last fall uses the tail words instead of the decay.
        if (settings.mode != 0 && repeatsLeft <= 0) {
            rate = tailRate;
            envStep = tailStep;
        }
        return;
    }
    gate = -1;
    if (repeatsLeft == 0) return;
    renormDown();
    // Next peak: the old one times repeatFactor, less repeatDrop of the velocity. With factor
    // 32768, drop 8192 and both levels 32767, it is 24575. Below 65536 the peak would be under 1,
    // so repeating stops.
    const int64_t a = (static_cast<int64_t>(repeatFactor) * peak - static_cast<int64_t>(repeatDrop) * velocity) * 2;
    int32_t h = 0;
    int32_t newStep = 0;
    int32_t newRepeats = -1;
    if (a >= 65536) {
        h = static_cast<int32_t>(std::min<int64_t>(std::min(a, fx::kSat40Max) >> 16, 32767));
        // attackStep x h / 32768 in two halves, within 32 bits. For -536870912 and h = 16384 the
        // result is -268435456, a rise of 4096 per tick.
        const uint32_t lowPart = ((static_cast<uint32_t>(attackStep) & 0xFFFFu) * static_cast<uint32_t>(h)) >> 15;
        const uint32_t highPart = static_cast<uint32_t>(attackStep >> 16) * static_cast<uint32_t>(h) * 2u;
        newStep = static_cast<int32_t>(lowPart + highPart);
        newRepeats = repeatsLeft - 1;
    }
    target = h;
    peak = h;
    envStep = newStep;
    rate = 0;
    repeatsLeft = newRepeats;
    // Cleared so that the next hit's level becomes the peak as it is, without adding to an old
    // one.
    if (newRepeats == 0) peak = 0;
}

// A gate of N falls to 0 in N ticks and the release starts on the tick after; -1 means no gate is
// running.
void NoiseChannel::tickF32() {
    if (gate > 0) {
        --gate;
    } else if (gate == 0) {
        rate = 4096;
        envStep = static_cast<int32_t>(static_cast<uint32_t>(envStep) & 0xFFFF0000u);
        gate = -1;
    }
    updateCoefs();
}

void NoiseChannel::tickF256() {
    // A value below 16384 can double within Q15. As only a zero target passes, a segment with a
    // nonzero target runs at exponent 0.
    if (target != 0 || envelopeValue() >= 16384 || exponent > 15) return;
    ++exponent;
    if (lanes != nullptr) lanes->setExponent(lane, exponent);
    const int32_t upper = fx::sat16(envStep >> 15);
    // Doubles the 32-bit step with a saturated upper half: 0x0000C000 becomes 0x00018000. The rate
    // stays, as its part already scales with the level.
    envStep = composeWord(upper, (static_cast<uint32_t>(envStep) & 0x7FFFu) * 2u);
    level = composeWord(envelopeValue() * 2, static_cast<uint32_t>(level));
    loadSections();
    for (FilterSection* s : {&section1, &section2}) {
        s->low = fx::sat16(int64_t{s->low} * 2);
        s->in1 = fx::sat16(int64_t{s->in1} * 2);
        s->in2 = fx::sat16(int64_t{s->in2} * 2);
        s->band = fx::sat16(int64_t{s->band} * 2);
    }
    storeSections();
}

// Undoes all doublings at once, rounding values to nearest: at exponent 3, 807 becomes 101.
void NoiseChannel::renormDown() {
    const int e = exponent;
    if (e == 0) return;
    auto down = [e](int32_t v) { return round16((static_cast<int64_t>(v) * 65536) >> e); };
    envStep = envStep >> e;
    level = composeWord(down(envelopeValue()), static_cast<uint32_t>(level));
    loadSections();
    for (FilterSection* s : {&section1, &section2}) {
        s->low = down(s->low);
        s->in1 = down(s->in1);
        s->in2 = down(s->in2);
        s->band = down(s->band);
    }
    storeSections();
    exponent = 0;
    if (lanes != nullptr) lanes->setExponent(lane, 0);
}

// Fades by 1/64 of the value plus 128 per tick until the zero gate makes the next tickF32 raise
// the rate to 4096.
void NoiseChannel::choke() {
    rate = 1024;
    envStep = 0x800000;
    target = 0;
    gate = 0;
    // Factor 0 and full drop keep segmentEnd from finding a new peak, even with repeatsLeft still
    // above 0.
    repeatFactor = 0;
    repeatDrop = 32767;
    repeatCount = 0;
    loadSections();
    for (FilterSection* s : {&section1, &section2}) {
        s->low = 0;
        s->in1 = 0;
        s->in2 = 0;
        s->band = 0;
    }
    storeSections();
}

}  // namespace tavo
