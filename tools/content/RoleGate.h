#pragma once
// The accepted ranges of the measured figures (SoundMeasure.h) for every sound role,
// and the test of one measured sound against its role. The content generator draws
// a sound again while this test fails; the content tests apply it to shipped sounds.

#include "tools/content/SoundMeasure.h"

#include <string>
#include <vector>

namespace tavo::content {

struct Range {
    double lo;
    double hi;
};

struct RoleRanges {
    const char* role;
    Range loudness;    // dB full scale at full level
    Range decay40;     // seconds
    double decay60Max; // seconds: how long the sound may ring on
    Range centroid;    // Hz
    Range noiseShare;
    Range pitch;       // Hz of the tone part's strongest partial 60 ms in (at the start for a
                       // shorter tone; ignored when the sound has no tone)
    Range pitchDrop;   // semitones over the first 60 ms (ignored without a tone)
    Range low;         // share of power under 150 Hz
    Range high;        // share of power over 3 kHz
    double flatnessMax; // spectral flatness: how near to noise a tonal role may come
};

// The ranges of the 13 roles, in role order.
const std::vector<RoleRanges>& roleRanges();

// The reasons the sound fails its role ("decay40 0.052 < 0.080", ...), plus the
// faults no role accepts (silent, clipped, a DC offset); empty when it passes. An
// unknown role fails with one reason.
std::vector<std::string> gateFailures(const std::string& role, const Measures& m);

}  // namespace tavo::content
