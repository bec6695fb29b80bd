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
// Runs: process once per engine frame; on the engine's tick groups (TickSchedule.h)
// tickF2 (the envelope step and its segment ends), tickF32 (the gate count and the
// coefficient update) and tickF256 (the upward renormalisation); trigger at hits
// and echo starts; setters on changes.

#include "engine/core/FixedPoint.h"
#include "engine/noise/NoiseEnvelope.h"
#include "engine/noise/NoiseFilter.h"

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
    // One frame with this frame's noise word; the result is left in `output`. Used
    // by a channel that is not attached (the engine steps attached ones in lanes).
    void process(int noise);

    // ---- Envelope half ----
    void setEnvSettings(const NoiseEnvSettings& settings);
    void rebuildBlock();
    void computePerNote();
    // Starts a hit of Q15 level 0..32767; an echo start is ignored while a segment
    // with a target runs.
    void trigger(int level, bool echo);
    // Every 2nd frame: the envelope's step, ending the segment at its target.
    void tickF2();
    void segmentEnd();
    // Every 32nd frame: the gate count down, then the filter coefficients updated.
    void tickF32();
    // Every 256th frame: a quiet envelope, its level and the filter states doubled
    // (one more step of the exponent), up to 16.
    void tickF256();
    void renormDown();
    // Fast release (mute-group choke).
    void choke();

    // The Q15 envelope value (upper half of the level).
    int envelopeValue() const { return static_cast<int32_t>(level) >> 16; }

    // The voice may rest: its envelope stands at 0 and none of its ticks would
    // change anything (no segment or gate running, no step left, the exponent at
    // its top, the coefficients current). Its filter states are the lane's affair
    // (NoiseLanes::laneAtRest).
    bool atRest() const {
        return target == 0 && gate == -1 && envelopeValue() == 0 && envStep == 0 && exponent > 15 && coefsCurrent();
    }
    // updateCoefs would find its inputs unchanged and leave everything as it is.
    bool coefsCurrent() const;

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

    // The cutoff position 0..32767 of the settings and the present envelope.
    int32_t cutoffPosition() const;
    void computeInputLevel();
    int blend(int h, int l) const;
    void stepSaturating(FilterSection& section, int input, int32_t p1, int32_t p2) const;
};

inline void NoiseChannel::step(FilterSection& sec, int in) { stepSaturating(sec, in, pre1, pre2); }

}  // namespace tavo
