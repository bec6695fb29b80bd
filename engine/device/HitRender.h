#pragma once
// Offline render of one hit of a channel on a private engine, recorded as level
// curves on 400 logarithmically spaced time bins from 1 ms to 20 s.
//
// Formats: `tone` holds window peaks of channel 0's tone output (the tone
// generator's 40-bit value, as a double); `noise` holds noise envelope levels as a
// fraction of full scale (Q15 value / 32768 x 2^-exponent); times are seconds.
//
// Runs on the caller's thread (the hit analyser's), frame by frame, up to 761,719
// engine frames; polls abort every 4096 frames. Allocates only at its start.

#include "engine/core/ParamTable.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace tavo {

inline constexpr int kHitBins = 400;

struct HitLevels {
    std::vector<double> tone;   // per bin: largest tone window peak that fell in it
    std::vector<double> noise;  // per bin: largest noise envelope level met in it
    std::vector<bool> toneSet;  // the bin received a tone value
    std::vector<bool> noiseSet;
    double length = 0.0;    // rendered length in seconds
    double toneEnd = 0.0;   // (frame + 1) / engine rate of the last non-zero tone frame
    double noiseEnd = 0.0;  // likewise for the noise level
};

// Exclusive end frame of bin i (0..399): ceil(20000^((i + 1) / 400) x 0.001 x kEngineRate).
int64_t hitBinEnd(int i);

// Frames a render lasts at least: a little longer than the noise attack.
int64_t hitMinFrames(const ChannelParams& params);

// Renders one hit of params on channel 0 of a fresh engine at velocity (limited to
// 127) into levels. Returns false when abort (may be empty) asked it to stop; the
// levels then hold what was gathered so far and should be discarded.
bool renderHitLevels(const ChannelParams& params, int velocity, HitLevels& levels,
                     const std::function<bool()>& abort);

// The per-frame bookkeeping of renderHitLevels: window peaks of the tone, bin maxima
// of the noise, end times, and the quiet and full-length ends. Starts by clearing
// levels to 400 empty bins.
class HitLevelRecorder {
public:
    HitLevelRecorder(HitLevels& levels, int64_t minFrames);

    // Takes frame j (0, 1, 2, ... in order) with tone output t and noise level n.
    // Returns true when the render ends with this frame (length is then written).
    bool frame(int64_t j, int64_t t, double n);

    // Writes the end times of the frames taken so far (frame() does so itself when
    // it ends the render).
    void writeEnds();

private:
    void closeWindow();

    HitLevels& levels_;
    int64_t minFrames_;
    int64_t ends_[kHitBins];
    int bin_ = 0;
    int64_t binEnd_ = 0;     // ends_[bin_]
    int noiseSetBin_ = -1;   // the bin whose noiseSet flag is already written
    int64_t windowStart_ = 0;
    int64_t peak_ = 0;       // window peak of |t|, 0 for an empty window
    int64_t peakFrame_ = 0;
    int64_t previousTone_ = 0;
    int64_t maxTone_ = 0;
    double maxNoise_ = 0.0;
    double quietTone_ = 0.0;   // kQuietRatio x maxTone_
    double quietNoise_ = 0.0;  // kQuietRatio x maxNoise_
    int64_t loudUntil_ = 0;    // one more than the last loud frame
    int64_t lastTone_ = -1;    // last frame with t != 0, -1 for none
    int64_t lastNoise_ = -1;   // last frame with n != 0, -1 for none
};

}  // namespace tavo
