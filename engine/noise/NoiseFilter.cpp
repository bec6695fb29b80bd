// The filter half of the noise voice: settings, the coefficient update every 32
// frames, and the two-section state-variable filter run once per frame.
#include "engine/noise/NoiseChannel.h"

#include "engine/core/FixedPoint.h"
#include "engine/noise/NoiseLanes.h"
#include "engine/core/Tables.h"

#include <algorithm>

namespace tavo {

namespace {

using fx::round16;
using fx::sat40;

// Shift right by e (arithmetic, at most 63 places), or left by -e with saturation.
int64_t shiftByExponent(int64_t v, int e) {
    if (e >= 0) return v >> std::min(e, 63);
    return fx::shlSat40(v, -e);
}

}  // namespace

// One step of a filter section with pre-filter words p1, p2 (the channel's pre1 and
// pre2), with a saturation after every reduction.
//
// No sum here can leave 40 bits, so the 40-bit saturations are left out: in, F, G
// and every section field are 16-bit values (round16, mul and sat16 make them),
// inputGain is below 2^16 and p1, p2 are 0 or -32768. Each term is then below 2^32
// in magnitude and the longest sum, six terms, below 2^35.
void NoiseChannel::stepSaturating(FilterSection& sec, int in, int32_t p1, int32_t p2) const {
    const int64_t twoF = 2 * static_cast<int64_t>(F);
    int64_t acc = static_cast<int64_t>(in) * inputGain * 2;
    const int64_t l = static_cast<int64_t>(sec.low) * 65536 + twoF * sec.band;
    const int32_t lowNew = round16(l + twoF * sec.band);
    const int32_t in1New = round16(acc);
    acc -= 2 * static_cast<int64_t>(p1) * sec.in1;
    const int32_t in2New = round16(acc);
    acc -= 2 * static_cast<int64_t>(p2) * sec.in2;
    acc -= 2 * static_cast<int64_t>(G) * sec.band;
    acc -= 2 * static_cast<int64_t>(G) * sec.band;
    acc -= static_cast<int64_t>(lowNew) * 65536;
    const int32_t highNew = round16(acc);
    const int64_t b = static_cast<int64_t>(sec.band) * 65536 + twoF * highNew;
    const int32_t bandNew = round16(b + twoF * highNew);
    sec.low = lowNew;
    sec.in1 = in1New;
    sec.in2 = in2New;
    sec.high = highNew;
    sec.band = bandNew;
}

void NoiseChannel::process(int noise) {
    step(section1, fx::mul(envelopeValue(), noise));
    int in2 = 0;
    switch (static_cast<FilterType>(filterType)) {
        case FilterType::HP24:
        case FilterType::HPHC: in2 = section1.high; break;
        case FilterType::LP24: in2 = section1.low; break;
        case FilterType::BP12: in2 = section1.band; break;
        default: in2 = 0; break;
    }
    step(section2, in2);
    switch (static_cast<FilterType>(filterType)) {
        case FilterType::LP12: output = section1.low; break;
        case FilterType::LP24: output = section2.low; break;
        case FilterType::BP6: output = section1.band; break;
        case FilterType::BP12: output = section2.band; break;
        case FilterType::HP12: output = section1.high; break;
        case FilterType::HP24:
        case FilterType::HPHC: output = section2.high; break;
    }
}

void NoiseChannel::computeInputLevel() {
    const FilterTypeWords& w = kTypeWords[static_cast<size_t>(filterType)];
    const int r = 32767 - resWord;
    const int s = fx::mul(r, r);
    inputLevel = w.levelFullRes + fx::mul(32767 - s, w.levelZeroRes - w.levelFullRes);
}

void NoiseChannel::setFilterType(FilterType type) {
    filterType = std::clamp(static_cast<int>(type), 0, 6);
    const FilterTypeWords& w = kTypeWords[static_cast<size_t>(filterType)];
    pre1 = w.pre1;
    pre2 = w.pre2;
    cutScale = w.cutScale;
    cutOffset = w.cutOffset;
    computeInputLevel();
    if (lanes != nullptr) lanes->setType(lane, static_cast<FilterType>(filterType), pre1, pre2);
}

void NoiseChannel::attach(NoiseLanes* l, int index) {
    lanes = l;
    lane = index;
    lanes->setType(lane, static_cast<FilterType>(filterType), pre1, pre2);
    lanes->setCoefs(lane, F, G, inputGain);
    storeSections();
    lanes->out[static_cast<size_t>(lane)] = output;
    lanes->setExponent(lane, exponent);
    lanes->term[static_cast<size_t>(lane)] = output * lanes->scale[static_cast<size_t>(lane)];
}

void NoiseChannel::loadSections() {
    if (lanes == nullptr) return;
    section1 = lanes->section(lane, 1);
    section2 = lanes->section(lane, 2);
}

void NoiseChannel::storeSections() {
    if (lanes == nullptr) return;
    lanes->setSection(lane, 1, section1);
    lanes->setSection(lane, 2, section2);
}

void NoiseChannel::setFilterFreq(int freq) {
    freqWord = freq == 50 ? 32767 : freq * 655;
}

void NoiseChannel::setFilterRes(int res) {
    resWord = res == 0 ? 32767 : (20 - res) * 1638;
    damping = round16(static_cast<int64_t>(resWord) * 58368) + 3584;
    computeInputLevel();
}

void NoiseChannel::setFilterEnv(int amount) {
    if (amount <= 0) envAmount = -32767;
    else if (amount >= 100) envAmount = 32767;
    else envAmount = amount * 655 - 32750;
}

void NoiseChannel::setNoiseWord(int word) { noiseWord = word; }

int32_t NoiseChannel::cutoffPosition() const {
    // 1. Envelope modulation of the cutoff position.
    const int64_t m = (static_cast<int64_t>(envAmount) * envelopeValue() * 2) >> exponent;
    const int32_t x = round16(sat40(static_cast<int64_t>(freqWord) * 65536 + m));

    // 2. Cutoff position 0..32767.
    const int32_t y = fx::mul(x, cutScale);
    const int32_t c = static_cast<int16_t>(static_cast<uint16_t>(y + cutOffset));
    return c < 0 ? 0 : c;
}

bool NoiseChannel::coefsCurrent() const {
    return CoefKey{cutoffPosition(), filterType, inputLevel, G, damping, noiseWord} == lastCoefKey;
}

void NoiseChannel::updateCoefs() {
    const Tables& tables = *Tables::get();
    const auto& W = tables.W;

    // 1, 2. The cutoff position 0..32767.
    const int32_t c = cutoffPosition();

    // Everything below depends only on c, the type, inputLevel, G, damping and the
    // noise word (and the constant tables). When these are what the last update
    // computed from, inputGain, F and G already hold its results (nothing else
    // writes them), so they stay. c is never negative, so the initial key misses.
    const CoefKey key{c, filterType, inputLevel, G, damping, noiseWord};
    if (key == lastCoefKey) return;
    lastCoefKey = key;

    // 3. Level factor by filter type.
    int32_t a = 0;
    switch (static_cast<FilterType>(filterType)) {
        case FilterType::LP12:
        case FilterType::LP24:
            a = inputLevel;
            break;
        case FilterType::BP6:
        case FilterType::BP12:
            a = fx::round15(static_cast<int64_t>(inputLevel) * G * 2);
            break;
        case FilterType::HP12:
        case FilterType::HP24: {
            const int64_t q1 = fx::reduce16(static_cast<int64_t>(c) * c * 2);
            const int64_t q2 = fx::reduce16(q1 * c * 2);
            const int64_t w = (q2 + 2 * (c >> 2) + 2 * (q1 >> 2)) & ~int64_t{1};
            const int64_t q3 = fx::reduce16(w * 32000);
            a = fx::mul(static_cast<int32_t>(32767 - q3), inputLevel);
            break;
        }
        case FilterType::HPHC: {
            const int32_t u = round16((65536 - 2 * static_cast<int64_t>(damping)) * damping);
            const int32_t v = fx::mul(c, u);
            a = fx::mul(32767 - v, inputLevel);
            break;
        }
    }

    // 4. Input gain, both factors as unsigned 16-bit values.
    inputGain = static_cast<int32_t>(((static_cast<uint32_t>(noiseWord) & 0xFFFFu) *
                                      (static_cast<uint32_t>(a) & 0xFFFFu)) >> 16);

    // 5. Frequency words from the shared cutoff table.
    const int j = c >> 6;
    const int64_t t = W[Tables::kFilterMantissa + j];
    const int e = W[Tables::kFilterExponent + j];
    const int64_t g2 = shiftByExponent(shiftByExponent(2 * t * t, e), e);
    const int64_t gd = shiftByExponent(2 * t * damping, e);
    const int64_t s = sat40(sat40(2 * gd) + g2);
    const int32_t xs = std::max(0, fx::sat16(s >> 22));

    // 6. Normaliser by linear interpolation in the inverse-square-root table.
    const int i = xs >> 6;
    const int64_t f = (xs & 63) * 1024;
    const int64_t n0 = W[Tables::kInvSqrt + i];
    const int64_t n1 = W[Tables::kInvSqrt + i + 1];
    const int64_t n = n0 + (((n1 - n0) * f) >> 16);

    // 7. Coefficients.
    F = round16(shiftByExponent(2 * t * n, e));
    G = fx::mul(damping, static_cast<int32_t>(n));
    if (lanes != nullptr) lanes->setCoefs(lane, F, G, inputGain);
}

}  // namespace tavo
