/*
 * Plays one hit on channel 0 of a fresh engine and reduces it to peak tone and noise levels in
 * time bins that widen geometrically. renderHitLevels passes each frame to a HitLevelRecorder,
 * whose constructor clears the levels and whose frame method says when to stop. Frames must arrive
 * one by one in increasing order, since the bin index only moves forward and the final end test is
 * an equality.
 */
#include "engine/HitRender.h"

#include "engine/Engine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace tavo {
namespace {

constexpr double kEngineRate = 38085.9375;
constexpr int64_t kWindowFrames = 1142;      // longest tone peak window, about 30 ms
constexpr int64_t kQuietTailFrames = 5712;   // about 0.15 s after both curves fell quiet
constexpr double kQuietRatio = 0.00031623;   // 70 dB under the peak so far
constexpr int64_t kAbortPollFrames = 4096;

int clampToRange(const ChannelParams& params, Param p) { return std::clamp(params[p], 0, paramInfo(p).max); }

}  // namespace

// Ends are exclusive and grow from 1 ms: bin 0 ends at frame 40, bin 399 at frame 761719, about 20
// s.
int64_t hitBinEnd(int i) {
    return static_cast<int64_t>(std::ceil(std::pow(20000.0, (i + 1) / 400.0) * 0.001 * kEngineRate));
}

// The quiet test waits at least this long, so a slow attack is not taken for the end. With
// noise_atk_mode 0 and noise_attack 0 this gives 1908 frames; in the other modes 1904.
int64_t hitMinFrames(const ChannelParams& params) {
    double seconds = 0.05;
    if (clampToRange(params, Param::noise_atk_mode) == 0) {
        const int n = clampToRange(params, Param::noise_attack);
        const double attack = n == 0 ? 2.1899414063789653 / 19042.96875
                                     : ((std::pow(1.096478190142, n) - 1.0) * 384.65847 + 4.7607421875) / 19042.96875;
        seconds = attack + 0.05;
    }
    return static_cast<int64_t>(std::max(seconds, 0.05) * kEngineRate);
}

HitLevelRecorder::HitLevelRecorder(HitLevels& levels, int64_t minFrames) : levels_(levels), minFrames_(minFrames) {
    levels_.tone.assign(kHitBins, 0.0);
    levels_.noise.assign(kHitBins, 0.0);
    levels_.toneSet.assign(kHitBins, false);
    levels_.noiseSet.assign(kHitBins, false);
    levels_.length = 0.0;
    for (int i = 0; i < kHitBins; ++i) ends_[i] = hitBinEnd(i);
}

// Files the window's single peak under the bin where it occurred. bin_ may have moved on since
// then, hence the walk back. Bins that receive no peak keep toneSet false.
void HitLevelRecorder::closeWindow() {
    if (peak_ <= 0) return;
    int k = bin_;
    while (k > 0 && peakFrame_ < ends_[k - 1]) --k;
    levels_.tone[static_cast<size_t>(k)] = std::max(levels_.tone[static_cast<size_t>(k)], static_cast<double>(peak_));
    levels_.toneSet[static_cast<size_t>(k)] = true;
}

bool HitLevelRecorder::frame(int64_t j, int64_t t, double n) {
    while (bin_ < kHitBins - 1 && j >= ends_[bin_]) ++bin_;

    // A rising zero crossing also ends a window, so a window normally holds one cycle; the length
    // limit covers slower tones.
    if (j - windowStart_ >= kWindowFrames || (t >= 0 && previousTone_ < 0)) {
        closeWindow();
        windowStart_ = j;
        peak_ = 0;
    }
    const int64_t magnitude = t < 0 ? -t : t;
    if (magnitude > peak_) {
        peakFrame_ = j;
        peak_ = magnitude;
    }
    previousTone_ = t;

    if (t != 0) levels_.toneEnd = static_cast<double>(j + 1) / kEngineRate;
    if (n != 0.0) levels_.noiseEnd = static_cast<double>(j + 1) / kEngineRate;

    const double noiseMagnitude = std::fabs(n);
    const size_t b = static_cast<size_t>(bin_);
    levels_.noise[b] = std::max(levels_.noise[b], noiseMagnitude);
    levels_.noiseSet[b] = true;

    // The maxima are updated first and the comparison is strict, so the first non-zero frame
    // counts as loud but total silence does not.
    maxTone_ = std::max(maxTone_, magnitude);
    maxNoise_ = std::max(maxNoise_, noiseMagnitude);
    const bool loud = static_cast<double>(magnitude) > kQuietRatio * static_cast<double>(maxTone_) ||
                      noiseMagnitude > kQuietRatio * maxNoise_;
    if (loud) loudUntil_ = j + 1;

    if (!loud && j >= minFrames_ && j - loudUntil_ >= kQuietTailFrames) {
        closeWindow();
        levels_.length = static_cast<double>(j) / kEngineRate;
        return true;
    }
    const int64_t total = ends_[kHitBins - 1];
    if (j + 1 == total) {
        closeWindow();
        levels_.length = static_cast<double>(total) / kEngineRate;
        return true;
    }
    return false;
}

bool renderHitLevels(const ChannelParams& params, int velocity, HitLevels& levels,
                     const std::function<bool()>& abort) {
    HitLevelRecorder recorder(levels, hitMinFrames(params));
    auto engine = std::make_unique<Engine>();
    engine->setParam(0, Param::tone_wave, params[Param::tone_wave]);
    engine->finishWaveSwitches();
    for (int p = 0; p < kNumParams; ++p) engine->setParam(0, static_cast<Param>(p), params[p]);
    engine->setVelocityCurve(0, 0);
    engine->noteOn(0, velocity > 127 ? 127 : velocity);

    Engine::BusFrame out{};
    for (int64_t j = 0;; ++j) {
        // Polled before the first frame too; by then the recorder has already cleared the levels,
        // so an abort leaves them incomplete.
        if (j % kAbortPollFrames == 0 && abort && abort()) return false;
        engine->renderFrame(out, nullptr);
        const int64_t t = engine->toneOutput(0);
        const double n = engine->noiseEnvelopeLevel(0);
        if (recorder.frame(j, t, n)) return true;
    }
}

}  // namespace tavo
