// Speed of the hit analyser on one core: one analysis of a full-length hit (the loud
// and the soft render, 20 s of sound each, and the curves made from them), and the
// curve work alone. Needs the JUCE side, so it is built with the normal build (not
// by tools/bench.sh); run it pinned to one core:
//   taskset -c 0 build/release/bench/AnalyserBench

#include "engine/device/HitRender.h"
#include "engine/core/ParamTable.h"
#include "ui/HitAnalyser.h"

#include <benchmark/benchmark.h>

namespace {

// A hit that sounds for the whole 20 seconds, loud and soft: a long 16-partial bank
// and a long noise decay, both with a dec_lo, re-struck by a long echo series.
tavo::ChannelParams fullLengthHit() {
    tavo::ChannelParams p;
    p[tavo::Param::tone_wave] = tavo::waveIndexFromCode(1);
    p[tavo::Param::tone_decay] = 50;
    p[tavo::Param::tone_dec_lo] = 51;  // the soft hit decays as long as the loud one
    p[tavo::Param::noise_attack] = 50;
    p[tavo::Param::noise_decay] = 50;
    p[tavo::Param::noise_dec_lo] = 51;
    p[tavo::Param::echo_feedback] = 20;
    p[tavo::Param::echo_amount] = 20;
    return p;
}

// request, then the analyser's turn on this thread (its own thread is not started).
void BM_AnalyseFullLengthHit(benchmark::State& state) {
    const tavo::ChannelParams key = fullLengthHit();
    size_t soft = 0;
    for (auto _ : state) {
        ui::HitAnalyser analyser;
        analyser.request(0, key);
        if (!analyser.analysePending()) state.SkipWithError("nothing analysed");
        soft = analyser.request(0, key)->toneSoft.size();
    }
    state.counters["soft_curves"] = soft > 0 ? 2 : 0;
}
BENCHMARK(BM_AnalyseFullLengthHit)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The smoothing and dB conversion of one analysis, from levels rendered beforehand.
void BM_CurvesFromLevels(benchmark::State& state) {
    const tavo::ChannelParams key = fullLengthHit();
    tavo::HitLevels loud, soft;
    tavo::renderHitLevels(key, 127, loud, {});
    tavo::renderHitLevels(key, 40, soft, {});
    for (auto _ : state) {
        auto r = ui::HitAnalyser::makeResult(key, loud, soft);
        benchmark::DoNotOptimize(r->toneLoud.data());
    }
    state.counters["loud_s"] = loud.length;
    state.counters["soft_s"] = soft.length;
}
BENCHMARK(BM_CurvesFromLevels)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
