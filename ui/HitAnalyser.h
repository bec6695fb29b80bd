#pragma once

// The hit-level analyser: a low-priority background thread ("Tavo Vivor levels")
// that renders one hit of a channel offline (tavo::renderHitLevels on a private
// engine) at velocity 127, and again at velocity 40 when the channel's tone_dec_lo or
// noise_dec_lo is above 0, and publishes the levels as decibel curves, one immutable
// shared result per channel, for the level views.
//
// Curves: 400 values in dB on the time bins of tavo::HitLevels, value i at
// t(i) = 0.001 x 20000^(i / 400) seconds (1 ms .. about 19.5 s). All curves of a
// result are relative to the loud hit: 0 dB is the loudest (smoothed) tone bin of the
// loud hit for the tone curves and its loudest noise bin for the noise curves; -inf
// means nothing sounds in the bin, NaN that the bin holds no value (no tone window
// peak fell in it); the views join the values on either side of a NaN.
//
// Threads: request() is called on the message thread (the views' refresh); run()
// renders on the analyser's own thread, never on the audio thread, with an engine of
// its own. `lock` guards the request slots and the result table and is held only to
// read or swap them, never during a render; the audio thread never touches it.
// Published results are never changed, so a view reads its shared pointer without
// the lock. One request waits at a time: a newer request replaces it, whatever its
// channel.

#include "engine/device/HitRender.h"
#include "engine/core/ParamTable.h"

#include <juce_core/juce_core.h>

#include <array>
#include <memory>
#include <vector>

namespace ui {

class HitAnalyser : public juce::Thread {
public:
    struct Result {
        tavo::ChannelParams params;   // the key the curves were rendered from
        std::vector<float> toneLoud;  // 400 values, velocity 127
        std::vector<float> noiseLoud;
        std::vector<float> toneSoft;   // 400 values at velocity 40, empty unless tone_dec_lo > 0
        std::vector<float> noiseSoft;  // likewise for noise_dec_lo
    };

    // The time in seconds of curve value i: 0.001 x 20000^(i / 400).
    static double binTime(int i);

    HitAnalyser();
    // Asks the thread to exit, wakes it and waits up to 4 seconds for it to end (a
    // render in progress notices within 4096 engine frames); publishes nothing more.
    ~HitAnalyser() override;

    // The channel's latest result (possibly empty, possibly for an older key), after
    // posting key for analysis when it is new for the channel and the channel's result
    // was made from another key. Also posts a key the channel asked for before that has
    // neither a result nor a place in the pending slot or the render in progress (its
    // request was replaced by another channel's). A channel outside 0..5 gets an empty
    // pointer and changes nothing.
    std::shared_ptr<const Result> request(int channel, const tavo::ChannelParams& key);

    // Takes the pending request, if any, renders it and publishes its result (the
    // body of one turn of the thread). Returns false when nothing was pending or the
    // render was aborted because the thread was asked to exit. The thread calls it;
    // tests and benchmarks may call it on their own thread while the thread is not
    // started.
    bool analysePending();

    // The channel of the request waiting in the slot, and of the render in progress;
    // -1 for none.
    int pendingChannel() const;
    int renderingChannel() const;

    // Crest-following smoothing of tone window peaks: per set bin the largest value
    // of the set bins within about a millisecond or 8 % of its time either side, then
    // a weighted mean of those crests in the log domain over the same window.
    static std::vector<double> smoothCrests(const std::vector<double>& values,
                                            const std::vector<bool>& set);

    // 20 log10(value / ref) per set bin with a value above 0 and a time not after
    // end; NaN (no value) for a bin not set before end; -inf elsewhere, and
    // everywhere when ref <= 0.
    static std::vector<float> toDb(const std::vector<double>& values, const std::vector<bool>& set,
                                   double end, double ref);

    // Builds the result of a key from its loud levels and, when a dec_lo is above 0,
    // its soft levels.
    static std::shared_ptr<const Result> makeResult(const tavo::ChannelParams& key,
                                                    const tavo::HitLevels& loud,
                                                    const tavo::HitLevels& soft);

    // Guards the members below; recursive and priority-inheriting. Never held during
    // a render.
    juce::CriticalSection lock;

private:
    void run() override;

    std::array<std::shared_ptr<const Result>, 6> results;
    std::array<tavo::ChannelParams, 6> lastRequested;
    std::array<bool, 6> requested{};
    int pending = -1;
    tavo::ChannelParams pendingParams;
    int rendering = -1;
    tavo::ChannelParams renderingParams;
};

}  // namespace ui
