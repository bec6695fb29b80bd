/*
 * Plays one hit on an engine of its own and reduces it to peak levels on a logarithmic time grid.
 * renderHitLevels sets up channel 0, starts the note and then, frame by frame, renders the voices
 * and hands tone and noise level to a HitLevelRecorder. The recorder keeps the maxima for each bin
 * and decides when the render ends: after a long enough quiet stretch, or at the end of the last
 * bin. Its state relies on frames arriving in order from 0.
 */
#include "engine/device/HitRender.h"

#include "engine/Engine.h"
#include "engine/core/EngineConstants.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace tavo {
namespace {

constexpr int64_t kWindowFrames = 1142;      // longest tone peak window, about 30 ms
constexpr int64_t kQuietTailFrames = 5712;   // about 0.15 s after both curves fell quiet
constexpr double kQuietRatio = 0.00031623;   // 70 dB under the peak so far
constexpr int64_t kAbortPollFrames = 4096;

// ChannelParams may hold values out of range, and hitMinFrames uses them as exponents.
int clampToRange(const ChannelParams& params, Param p) { return std::clamp(params[p], 0, paramInfo(p).max); }

// 2^-e for the envelope exponents 0..16.
constexpr std::array<double, 17> kPowersOfHalf = [] {
    std::array<double, 17> p{};
    double v = 1.0;
    for (double& x : p) {
        x = v;
        v *= 0.5;
    }
    return p;
}();

// Engine::noiseEnvelopeLevel of channel 0: value / 32768 x 2^-exponent. Scaling by an
// exact power of two (the product cannot underflow) gives the same double as ldexp.
double noiseLevel(const Engine& engine) {
    const double value = engine.noiseEnvelopeValue(0) / 32768.0;
    const int exponent = engine.noiseEnvelopeExponent(0);
    if (exponent >= 0 && exponent < static_cast<int>(kPowersOfHalf.size()))
        return value * kPowersOfHalf[static_cast<size_t>(exponent)];
    // Exponents outside the table, negative ones included, take the general path.
    return std::ldexp(value, -exponent);
}

}  // namespace

// Bin 0 ends at frame 40 and so covers frames 0..39; bin 399 ends at 20 s, which is frame 761719.
int64_t hitBinEnd(int i) {
    return static_cast<int64_t>(std::ceil(std::pow(20000.0, (i + 1) / 400.0) * 0.001 * kEngineRate));
}

int64_t hitMinFrames(const ChannelParams& params) {
    double seconds = 0.05;
    // The attack lengthens the minimum only in mode 0. The expression matches attackTicks in
    // Tables.cpp, converted to seconds, and has to change along with it: value 50 takes about 2 s,
    // so the render lasts at least about 2.05 s.
    if (clampToRange(params, Param::noise_atk_mode) == 0) {
        const int n = clampToRange(params, Param::noise_attack);
        const double attack = n == 0 ? 2.1899414063789653 / kTickRate
                                     : ((std::pow(1.096478190142, n) - 1.0) * 384.65847 + 4.7607421875) / kTickRate;
        seconds = attack + 0.05;
    }
    return static_cast<int64_t>(std::max(seconds, 0.05) * kEngineRate);
}

// Keeps a reference to levels, which must outlive the recorder.
HitLevelRecorder::HitLevelRecorder(HitLevels& levels, int64_t minFrames) : levels_(levels), minFrames_(minFrames) {
    levels_.tone.assign(kHitBins, 0.0);
    levels_.noise.assign(kHitBins, 0.0);
    levels_.toneSet.assign(kHitBins, false);
    levels_.noiseSet.assign(kHitBins, false);
    levels_.length = 0.0;
    for (int i = 0; i < kHitBins; ++i) ends_[i] = hitBinEnd(i);
    binEnd_ = ends_[0];
}

void HitLevelRecorder::closeWindow() {
    // An empty or wholly silent window writes nothing, so it leaves toneSet as it was.
    if (peak_ <= 0) return;
    // The window may have begun in an earlier bin than the current one, so the search walks back
    // to the bin that holds the peak's own frame.
    int k = bin_;
    while (k > 0 && peakFrame_ < ends_[k - 1]) --k;
    levels_.tone[static_cast<size_t>(k)] = std::max(levels_.tone[static_cast<size_t>(k)], static_cast<double>(peak_));
    levels_.toneSet[static_cast<size_t>(k)] = true;
}

void HitLevelRecorder::writeEnds() {
    if (lastTone_ >= 0) levels_.toneEnd = static_cast<double>(lastTone_ + 1) / kEngineRate;
    if (lastNoise_ >= 0) levels_.noiseEnd = static_cast<double>(lastNoise_ + 1) / kEngineRate;
}

bool HitLevelRecorder::frame(int64_t j, int64_t t, double n) {
    if (j >= binEnd_) {
        while (bin_ < kHitBins - 1 && j >= ends_[bin_]) ++bin_;
        // In the last bin no frame can reach the limit, so bin_ stays within the arrays.
        binEnd_ = bin_ < kHitBins - 1 ? ends_[bin_] : INT64_MAX;
    }

    // A window also ends where the tone rises from negative to zero or above, so a regular wave
    // yields one peak per cycle. Frame j already belongs to the new window.
    if (j - windowStart_ >= kWindowFrames || (t >= 0 && previousTone_ < 0)) {
        closeWindow();
        windowStart_ = j;
        peak_ = 0;
    }
    const int64_t magnitude = t < 0 ? -t : t;
    // The strict comparison keeps the earliest of equal peaks.
    if (magnitude > peak_) {
        peakFrame_ = j;
        peak_ = magnitude;
    }
    previousTone_ = t;

    if (t != 0) lastTone_ = j;
    if (n != 0.0) lastNoise_ = j;

    const double noiseMagnitude = std::fabs(n);
    const size_t b = static_cast<size_t>(bin_);
    levels_.noise[b] = std::max(levels_.noise[b], noiseMagnitude);
    // The flag is set once per bin even when the level is 0, unlike toneSet.
    if (bin_ != noiseSetBin_) {
        levels_.noiseSet[b] = true;
        noiseSetBin_ = bin_;
    }

    // The quiet thresholds change only with the maxima (kept as products, the same
    // values as formed anew each frame).
    if (magnitude > maxTone_) {
        maxTone_ = magnitude;
        quietTone_ = kQuietRatio * static_cast<double>(maxTone_);
    }
    if (noiseMagnitude > maxNoise_) {
        maxNoise_ = noiseMagnitude;
        quietNoise_ = kQuietRatio * maxNoise_;
    }
    // The maxima are updated first, so a new peak counts as loud. In total silence both thresholds
    // are 0 and nothing exceeds them, so a silent hit can still end early.
    const bool loud = static_cast<double>(magnitude) > quietTone_ || noiseMagnitude > quietNoise_;
    if (loud) loudUntil_ = j + 1;

    // With the last loud frame at L, loudUntil_ is L + 1 and the render ends at frame L + 5713, or
    // later if the minimum length demands it.
    if (!loud && j >= minFrames_ && j - loudUntil_ >= kQuietTailFrames) {
        closeWindow();
        writeEnds();
        levels_.length = static_cast<double>(j) / kEngineRate;
        return true;
    }
    const int64_t total = ends_[kHitBins - 1];
    if (j + 1 == total) {
        closeWindow();
        writeEnds();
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

    // Only the tone output and the noise envelope are read: the voices alone.
    for (int64_t j = 0;; ++j) {
        // Polls before the first frame too. An empty std::function must be tested first, because
        // calling it throws.
        if (j % kAbortPollFrames == 0 && abort && abort()) {
            recorder.writeEnds();
            return false;
        }
        engine->renderVoices();
        const int64_t t = engine->toneOutput(0);
        const double n = noiseLevel(*engine);
        // The recorder returns true at frame 761718 at the latest, which bounds this loop.
        if (recorder.frame(j, t, n)) return true;
    }
}

}  // namespace tavo
