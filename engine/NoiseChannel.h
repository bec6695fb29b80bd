#pragma once
// The noise voice of one channel: the channel's noise word, scaled by the noise
// envelope, through a two-section state-variable filter whose cutoff the envelope
// can move. The filter half is in NoiseFilter.cpp, the envelope half in
// NoiseEnvelope.cpp.
//
// Formats: the noise word and every filter value are Q15; the envelope level is a
// 16.16 word whose upper half is the Q15 envelope value, and `exponent` (0..16)
// counts the doublings applied to the level and the filter states, so the true
// output is output x 2^-exponent. The noise gain word is unsigned 16-bit.
// Runs: process once per engine frame; tick every 2nd frame; gateAndUpdate every
// 32nd; renormUp every 256th; trigger at hits and echo starts; setters on changes.

#include "engine/FixedPoint.h"
#include "engine/NoiseEnvelope.h"
#include "engine/NoiseFilter.h"

#include <cstdint>

namespace tavo {

struct NoiseLanes;

class NoiseChannel {
public:
    NoiseChannel();

    // Moves this channel's filter states, coefficients and routing into lane `lane`
    // of `lanes` (NoiseLanes.h), where the engine steps the six channels' filters
    // together. From then on the lane holds them: setFilterType and updateCoefs
    // write the lane's words, and the envelope half rescales and clears the lane's
    // states; section1 and section2 hold the lane's states only as last copied
    // there, and process and output are not used (the lanes step and hold the
    // output). A channel that is not attached steps its own sections in process.
    void attach(NoiseLanes* lanes, int lane);

    // ---- Filter half ----
    void setFilterType(FilterType type);
    void setFilterFreq(int freq);  // 0..50
    void setFilterRes(int res);    // 0..20
    void setFilterEnv(int amount); // 0..100, 50 the centre
    void setNoiseWord(int word);   // from the tone/noise mix law
    // Input gain, F and G from the settings and the present envelope value.
    void updateCoefs();
    void step(FilterSection& section, int input);
    // One frame with this frame's noise word; the result is left in `output`.
    // Both sections are run under one dispatch on the filter type.
    void process(int noise);

    // ---- Envelope half ----
    void setEnvSettings(const NoiseEnvSettings& settings);
    void rebuildBlock();
    void computePerNote();
    // Starts a hit of Q15 level 0..32767; an echo start is ignored while a segment
    // with a target runs.
    void trigger(int level, bool echo);
    void tick();
    void segmentEnd();
    void gateAndUpdate();
    void renormUp();
    void renormDown();
    // Fast release (mute-group choke).
    void choke();

    // The Q15 envelope value (upper half of the level).
    int envelopeValue() const { return static_cast<int32_t>(level) >> 16; }

    // ---- Filter fields ----
    int32_t filterType = 0;
    int32_t freqWord = 16375;
    int32_t envAmount = 0;
    int32_t resWord = 32767;
    int32_t damping = 32767;
    int32_t inputLevel = 5600;
    int32_t noiseWord = 0;
    int32_t pre1 = kTypeWords[0].pre1;
    int32_t pre2 = kTypeWords[0].pre2;
    int32_t cutScale = kTypeWords[0].cutScale;
    int32_t cutOffset = kTypeWords[0].cutOffset;
    int32_t F = 0;
    int32_t G = 0;
    int32_t inputGain = 0;
    // 4 F, 4 G and 2 inputGain, the factors the frame step multiplies by; updateCoefs
    // sets them together with F, G and inputGain.
    int64_t f4 = 0;
    int64_t g4 = 0;
    int64_t gain2 = 0;
    FilterSection section1;
    FilterSection section2;
    int32_t output = 0;

    // ---- Envelope fields ----
    NoiseEnvSettings settings;
    int32_t lowVelIndex = 0;
    // The block, rebuilt from the settings.
    int32_t attackStep = 0;
    int32_t expHi = 0, expLo = 0;
    int32_t linearHi = 0, linearLo = 0;
    int32_t gateHi = -1, gateLo = -1;
    int32_t tailRate = 0, tailStep = 0;
    int32_t repeatsHi = 0, repeatsLo = 0;
    int32_t lengthHi = 0, lengthLo = 0;
    int32_t dropHi = 0, dropLo = 0;
    // Per note.
    int32_t decayStep = 0;
    int32_t gateCount = 0;
    int32_t decayRate = 0;
    int32_t repeatDrop = 0;
    int32_t repeatCount = 0;
    int32_t repeatFactor = 32768;
    int32_t weightHi = 0, weightLo = 0;
    // Running.
    int32_t level = 0;
    int32_t exponent = 0;
    int32_t rate = 0;
    int32_t envStep = 0;  // 16.16 word, linear part of the change per tick
    int32_t target = 0;
    int32_t gate = 0;
    int32_t repeatsLeft = 0;
    int32_t peak = 0;
    int32_t velocity = 0;

private:
    // The inputs of updateCoefs's last full computation after the cutoff position.
    struct CoefKey {
        int32_t c, type, level, g, damping, noise;
        bool operator==(const CoefKey&) const = default;
    };
    CoefKey lastCoefKey{-1, 0, 0, 0, 0, 0};
    NoiseLanes* lanes = nullptr;
    int lane = 0;

    // When attached: the lane's states copied to section1 and section2, and back.
    void loadSections();
    void storeSections();

    void computeInputLevel();
    int blend(int h, int l) const;
    void stepWith(FilterSection& section, int input, int32_t p1, int32_t p2) const;
    void stepSaturating(FilterSection& section, int input, int32_t p1, int32_t p2) const;
    template <FilterType T> void processAs(int noise);
};

// One step of a filter section with pre-filter words p1, p2 (the channel's pre1 and
// pre2; the per-frame path passes its type's constants, so that the compiler drops
// the terms they zero and turns the others into shifts).
//
// No sum here can leave 40 bits, so the 40-bit saturations are left out: in, F, G
// and every section field are 16-bit values (round16, mul and sat16 make them),
// inputGain is below 2^16 and p1, p2 are 0 or -32768. Each term is then below 2^32
// in magnitude and the longest sum, six terms, below 2^35. With no saturation between
// them, the reference form's two additions of 2F x band (and of 2G x band, of
// 2F x highNew) are one product by f4 = 4F (g4 = 4G).
//
// The five results are first reduced without saturating. When all five fit 16
// bits, no saturation would have acted, so each equals its saturated value and the
// later sums built on lowNew and highNew are the same as well: one combined range
// test replaces five. Otherwise the step is redone with every saturation
// (stepSaturating, the reference form); the old states are still in the section.
inline void NoiseChannel::stepWith(FilterSection& sec, int in, int32_t p1, int32_t p2) const {
    const int64_t low = sec.low, in1 = sec.in1, in2 = sec.in2, band = sec.band;
    int64_t acc = static_cast<int64_t>(in) * gain2;
    const int64_t lowNew = fx::reduce16(low * 65536 + f4 * band);
    const int64_t in1New = fx::reduce16(acc);
    acc -= 2 * static_cast<int64_t>(p1) * in1;
    const int64_t in2New = fx::reduce16(acc);
    acc -= 2 * static_cast<int64_t>(p2) * in2;
    acc -= g4 * band;
    acc -= lowNew * 65536;
    const int64_t highNew = fx::reduce16(acc);
    const int64_t bandNew = fx::reduce16(band * 65536 + f4 * highNew);
    // v + 32768 lies in 0..65535 exactly when v fits 16 bits; the OR of such values
    // stays below 65536 only if every one of them does.
    const uint64_t outside = (static_cast<uint64_t>(lowNew) + 32768u) | (static_cast<uint64_t>(in1New) + 32768u) |
                             (static_cast<uint64_t>(in2New) + 32768u) | (static_cast<uint64_t>(highNew) + 32768u) |
                             (static_cast<uint64_t>(bandNew) + 32768u);
    if (outside > 65535u) [[unlikely]] {
        stepSaturating(sec, in, p1, p2);
        return;
    }
    sec.low = static_cast<int32_t>(lowNew);
    sec.in1 = static_cast<int32_t>(in1New);
    sec.in2 = static_cast<int32_t>(in2New);
    sec.high = static_cast<int32_t>(highNew);
    sec.band = static_cast<int32_t>(bandNew);
}

inline void NoiseChannel::step(FilterSection& sec, int in) { stepSaturating(sec, in, pre1, pre2); }

// One frame of filter type T. pre1 and pre2 are always the words of filterType
// (setFilterType sets all three), so they enter as T's constants, and the routing
// between the sections is fixed at compile time.
template <FilterType T>
inline void NoiseChannel::processAs(int noise) {
    constexpr FilterTypeWords w = kTypeWords[static_cast<size_t>(T)];
    stepWith(section1, fx::mul(envelopeValue(), noise), w.pre1, w.pre2);
    if constexpr (T == FilterType::LP12 || T == FilterType::BP6 || T == FilterType::HP12) {
        // The single-section types step section 2 with input 0. From an all-zero
        // state every sum of that step is 0, so the state stays zero and only the
        // high output needs writing: the usual case, as the state is zero from the
        // start and only a change from a two-section type leaves it otherwise.
        FilterSection& s2 = section2;
        if ((s2.low | s2.in1 | s2.in2 | s2.band) == 0) s2.high = 0;
        else stepWith(s2, 0, w.pre1, w.pre2);
    } else {
        int in2 = section1.high;
        if constexpr (T == FilterType::LP24) in2 = section1.low;
        else if constexpr (T == FilterType::BP12) in2 = section1.band;
        stepWith(section2, in2, w.pre1, w.pre2);
    }
    if constexpr (T == FilterType::LP12) output = section1.low;
    else if constexpr (T == FilterType::LP24) output = section2.low;
    else if constexpr (T == FilterType::BP6) output = section1.band;
    else if constexpr (T == FilterType::BP12) output = section2.band;
    else if constexpr (T == FilterType::HP12) output = section1.high;
    else output = section2.high;
}

inline void NoiseChannel::process(int noise) {
    switch (static_cast<FilterType>(filterType)) {
        case FilterType::LP12: processAs<FilterType::LP12>(noise); break;
        case FilterType::LP24: processAs<FilterType::LP24>(noise); break;
        case FilterType::BP6: processAs<FilterType::BP6>(noise); break;
        case FilterType::BP12: processAs<FilterType::BP12>(noise); break;
        case FilterType::HP12: processAs<FilterType::HP12>(noise); break;
        case FilterType::HP24: processAs<FilterType::HP24>(noise); break;
        case FilterType::HPHC: processAs<FilterType::HPHC>(noise); break;
    }
}

}  // namespace tavo
