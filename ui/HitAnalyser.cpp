/*
 * Renders a channel's hit on a background thread and turns its levels into dB curves for a loud
 * and a soft velocity. request() puts the wanted parameters into a single waiting slot, wakes the
 * thread and returns at once with the channel's latest result; run() has analysePending() empty
 * the slot, render, and store what makeResult() builds. The slot, the record of what is being
 * rendered and the results are shared between threads under `lock`. The constructor doesn't start
 * the thread, so requests wait until it is started.
 */
#include "ui/HitAnalyser.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ui {
namespace {

constexpr int kLoudVelocity = 127;
constexpr int kSoftVelocity = 40;
constexpr int kStopTimeoutMs = 4000;

bool hasSoftTone(const tavo::ChannelParams& key) { return key[tavo::Param::tone_dec_lo] > 0; }
bool hasSoftNoise(const tavo::ChannelParams& key) { return key[tavo::Param::noise_dec_lo] > 0; }

// The window of bin i: a millisecond either side for early bins, 8 % later on.
struct Window {
    double lo, hi;
};

Window windowOf(double t) {
    // The two rules meet near 13 ms: 2 ms gives 1 to 3 ms, 1 s gives 0.926 to 1.08 s. Both sides
    // are at least 1 ms wide, so the weights in smoothCrests() don't divide by 0.
    return {std::min(t - 0.001, t / 1.08), std::max(t + 0.001, t * 1.08)};
}

// The bin times, computed once.
const std::array<double, tavo::kHitBins>& binTimes() {
    static const std::array<double, tavo::kHitBins> times = [] {
        std::array<double, tavo::kHitBins> t{};
        for (int i = 0; i < tavo::kHitBins; ++i)
            t[static_cast<size_t>(i)] = 0.001 * std::pow(20000.0, i / 400.0);
        return t;
    }();
    return times;
}

// The largest value of a curve's 400 bins, never below 0.
double peakOf(const std::vector<double>& values) {
    double peak = 0.0;
    for (double v : values) peak = std::max(peak, v);
    return peak;
}

}  // namespace

// Each bin is about 1.025 times later than the one before: bin 0 is 1 ms, bin 200 about 141 ms.
double HitAnalyser::binTime(int i) { return 0.001 * std::pow(20000.0, i / 400.0); }

HitAnalyser::HitAnalyser() : juce::Thread("Tavo Vivor levels") {}

HitAnalyser::~HitAnalyser() {
    // The flag must be up before the wake-up, or run() could go back to sleep. A render under way
    // gets the same flag through its abort function.
    signalThreadShouldExit();
    notify();
    stopThread(kStopTimeoutMs);
}

std::shared_ptr<const HitAnalyser::Result> HitAnalyser::request(int channel,
                                                                const tavo::ChannelParams& key) {
    if (channel < 0 || channel > 5) return {};
    const auto c = static_cast<size_t>(channel);
    const juce::ScopedLock sl(lock);
    const bool fresh = !requested[c] || !(lastRequested[c] == key);
    if (fresh) {
        lastRequested[c] = key;
        requested[c] = true;
    }
    const bool resultMatches = results[c] != nullptr && results[c]->params == key;
    // A key that is neither waiting nor being rendered and has no result was pushed
    // out of the slot by another channel's request: post it again.
    const bool underWay = (pending == channel && pendingParams == key) ||
                          (rendering == channel && renderingParams == key);
    // With a single slot a newer key replaces a waiting one, so while a value is being dragged the
    // thread skips the keys it had no time for.
    if (!resultMatches && (fresh || !underWay)) {
        pending = channel;
        pendingParams = key;
        notify();
    }
    // Can be null or belong to earlier parameters; its `params` tell which.
    return results[c];
}

int HitAnalyser::pendingChannel() const {
    const juce::ScopedLock sl(lock);
    return pending;
}

int HitAnalyser::renderingChannel() const {
    const juce::ScopedLock sl(lock);
    return rendering;
}

bool HitAnalyser::analysePending() {
    int channel;
    tavo::ChannelParams key;
    {
        const juce::ScopedLock sl(lock);
        if (pending < 0) return false;
        channel = pending;
        key = pendingParams;
        // Emptying the slot and marking the render share one lock, so a repeated request() finds
        // the key in one place or the other. The lock is then released, so request() doesn't wait
        // for the render.
        pending = -1;
        rendering = channel;
        renderingParams = key;
    }

    const auto abort = [this] { return threadShouldExit(); };
    tavo::HitLevels loud, soft;
    bool complete = tavo::renderHitLevels(key, kLoudVelocity, loud, abort);
    // When both tests fail `soft` stays unfilled; makeResult() repeats them before it reads it.
    if (complete && (hasSoftTone(key) || hasSoftNoise(key)))
        complete = tavo::renderHitLevels(key, kSoftVelocity, soft, abort);

    std::shared_ptr<const Result> result;
    if (complete) result = makeResult(key, loud, soft);

    const juce::ScopedLock sl(lock);
    rendering = -1;
    if (result == nullptr) return false;
    // The previous result lives on until the last view holding it lets go.
    results[static_cast<size_t>(channel)] = std::move(result);
    return true;
}

void HitAnalyser::run() {
    while (!threadShouldExit()) {
        // A notify() that arrives between the check and the wait isn't lost: JUCE's thread event
        // stays set until a wait consumes it.
        if (!analysePending() && !threadShouldExit() && pendingChannel() < 0) wait(-1);
    }
}

std::shared_ptr<const HitAnalyser::Result> HitAnalyser::makeResult(const tavo::ChannelParams& key,
                                                                   const tavo::HitLevels& loud,
                                                                   const tavo::HitLevels& soft) {
    auto r = std::make_shared<Result>();
    r->params = key;
    const std::vector<double> tone = smoothCrests(loud.tone, loud.toneSet);
    // The loud peaks are the reference for the soft curves too, so a soft peak half as high reads
    // about -6 dB instead of 0.
    const double refTone = peakOf(tone);
    const double refNoise = peakOf(loud.noise);
    r->toneLoud = toDb(tone, loud.toneSet, loud.toneEnd, refTone);
    r->noiseLoud = toDb(loud.noise, loud.noiseSet, loud.noiseEnd, refNoise);
    if (hasSoftTone(key))
        r->toneSoft = toDb(smoothCrests(soft.tone, soft.toneSet), soft.toneSet, soft.toneEnd, refTone);
    if (hasSoftNoise(key)) r->noiseSoft = toDb(soft.noise, soft.noiseSet, soft.noiseEnd, refNoise);
    return r;
}

// Takes the largest set value in each set bin's window, then averages these crests with weights
// that fall to 0 at the window's edges. Late windows reach three bins to either side. Unset bins
// add nothing and stay 0.
std::vector<double> HitAnalyser::smoothCrests(const std::vector<double>& values,
                                              const std::vector<bool>& set) {
    const int n = static_cast<int>(values.size());
    std::vector<double> result(values.size(), 0.0);
    if (n == 0) return result;
    const auto& times = binTimes();
    // Curves longer than the bin table have no times; they are not produced here, so
    // their extra bins stay 0.
    const int bins = std::min(n, tavo::kHitBins);
    auto isSet = [&](int k) { return k < static_cast<int>(set.size()) && set[static_cast<size_t>(k)]; };
    auto at = [](const auto& v, int k) { return v[static_cast<size_t>(k)]; };

    std::vector<double> crest(values.size(), 0.0);
    for (int i = 0; i < bins; ++i) {
        if (!isSet(i)) continue;
        const double t = at(times, i);
        const Window w = windowOf(t);
        double c = at(values, i);
        for (int k = i - 1; k >= 0 && at(times, k) >= w.lo; --k)
            if (isSet(k)) c = std::max(c, at(values, k));
        for (int k = i + 1; k < bins && at(times, k) <= w.hi; ++k)
            if (isSet(k)) c = std::max(c, at(values, k));
        crest[static_cast<size_t>(i)] = c;
    }

    for (int j = 0; j < bins; ++j) {
        const double cj = at(crest, j);
        if (!isSet(j) || !(cj > 0.0)) continue;
        const double t = at(times, j);
        const Window w = windowOf(t);
        double sumW = 1.0;
        double sumLog = std::log(cj);
        for (int k = j - 1; k >= 0 && at(times, k) >= w.lo; --k) {
            const double ck = at(crest, k);
            if (!isSet(k) || !(ck > 0.0)) continue;
            // A neighbour halfway to the window's edge counts 0.5, the bin itself 1. Averaging
            // logs gives a geometric mean: crests 1 and 0.25 of equal weight would give 0.5.
            const double weight = 1.0 - std::fabs((t - at(times, k)) / (t - w.lo));
            sumW += weight;
            sumLog += weight * std::log(ck);
        }
        for (int k = j + 1; k < bins && at(times, k) <= w.hi; ++k) {
            const double ck = at(crest, k);
            if (!isSet(k) || !(ck > 0.0)) continue;
            const double weight = 1.0 - std::fabs((at(times, k) - t) / (w.hi - t));
            sumW += weight;
            sumLog += weight * std::log(ck);
        }
        result[static_cast<size_t>(j)] = std::exp(sumLog / sumW);
    }
    return result;
}

std::vector<float> HitAnalyser::toDb(const std::vector<double>& values, const std::vector<bool>& set,
                                     double end, double ref) {
    std::vector<float> db(values.size(), -std::numeric_limits<float>::infinity());
    if (!(ref > 0.0)) return db;
    for (size_t i = 0; i < values.size(); ++i) {
        // Bins past the end keep minus infinity, as does a set bin whose value is 0.
        if (binTime(static_cast<int>(i)) > end) continue;
        if (i >= set.size() || !set[i])
            // No window peak fell in this bin (early bins are shorter than a period of
            // the tone): no value, so the curve joins its neighbours across it instead
            // of dropping to the floor.
            db[i] = std::numeric_limits<float>::quiet_NaN();
        else if (values[i] > 0.0)
            db[i] = static_cast<float>(20.0 * std::log10(values[i] / ref));
    }
    return db;
}

}  // namespace ui
