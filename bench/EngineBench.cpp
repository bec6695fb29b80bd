// Engine speed on one core: a busy kit, the whole audio path (one engine, two
// preview engines and the 14-channel resampler) at three device rates, and a
// full-length offline hit render. Multiples of real time are reported in the
// user counter `realtime_x`. Run through tools/bench.sh (pinned to core 0). A
// normal build (with JUCE) adds the processor's own audio block: run
// build/release/bench/EngineBench pinned to one core (taskset -c 0).
//
// The counters are totals over all iterations flagged kIsRate, which the library
// divides by the run's CPU seconds: frames_per_s is engine frames per CPU second
// and realtime_x simulated seconds per CPU second (the console adds "/s" to every
// rate; the value is the plain multiple).

#include "engine/Engine.h"
#include "engine/EngineBridge.h"
#include "engine/core/EngineConstants.h"
#include "engine/device/HitRender.h"
#include "engine/core/ParamTable.h"
#include "engine/device/Resampler.h"

#ifdef TAVO_BENCH_PROCESSOR
#include "content/BuiltInContent.h"
#include "plugin/PluginProcessor.h"
#endif

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <memory>
#ifdef TAVO_BENCH_PROCESSOR
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>
#endif

namespace {

using tavo::kEngineRate;
constexpr int kRetrigger = 2048;      // busy kit: every channel re-hit this often
constexpr int kPreviewSpacing = 6855; // kit preview hits are this far apart

int waveIndex(int code) { return tavo::waveIndexFromCode(code); }

// Six channels on the heaviest waves: two 16-partial harmonic banks, an FM stack,
// a cymbal, a ring and the analog HP square; resonant noise, drive distortion, a
// boosted EQ and a long decaying echo on every channel.
tavo::ChannelParams busyChannel(int channel) {
    static const int kCodes[6] = {1, 29, 22, 39, 36, 15};
    tavo::ChannelParams p;
    p[tavo::Param::tone_wave] = waveIndex(kCodes[channel]);
    p[tavo::Param::tone_decay] = 45;
    p[tavo::Param::tone_timbre] = 30;
    p[tavo::Param::tone_timb_env] = 40;
    p[tavo::Param::tone_pitch] = 90 + 12 * channel;
    p[tavo::Param::tone_bend] = 70;
    p[tavo::Param::noise_filter_type] = channel % 2 == 0 ? 3 : 1;  // BP12, LP24
    p[tavo::Param::noise_filter_res] = 18;
    p[tavo::Param::noise_filter_freq] = 30;
    p[tavo::Param::noise_decay] = 40;
    p[tavo::Param::mix] = 20;
    p[tavo::Param::click_level] = 20;
    p[tavo::Param::click_type] = 3 * channel;
    p[tavo::Param::dist_type] = 0;  // drive
    p[tavo::Param::dist_amount] = 30;
    p[tavo::Param::eq_gain] = 40;
    p[tavo::Param::eq_freq] = 30;
    p[tavo::Param::echo_feedback] = 20;
    p[tavo::Param::echo_amount] = 15;
    p[tavo::Param::pan] = 8 * channel;
    return p;
}

void loadBusyKit(tavo::EngineBridge& bridge) {
    for (int c = 0; c < 6; ++c) bridge.params[static_cast<size_t>(c)] = busyChannel(c);
    bridge.echoDivision = 8;  // 1/16: many echo starts
    bridge.reset();
}

void hitAll(tavo::Engine& engine) {
    for (int c = 0; c < 6; ++c) engine.noteOn(c, 127);
}

// Renders until the echo store is full and every voice rings.
void warmUp(tavo::Engine& engine, int frames) {
    tavo::Engine::BusFrame out{};
    for (int f = 0; f < frames; ++f) {
        if (f % kRetrigger == 0) hitAll(engine);
        engine.renderFrame(out, nullptr);
    }
}

void BM_BusyKit(benchmark::State& state) {
    tavo::EngineBridge bridge;
    loadBusyKit(bridge);
    tavo::Engine& engine = *bridge.engine;
    warmUp(engine, 120000);
    tavo::Engine::BusFrame out{};
    tavo::FrameTaps taps;
    int64_t frames = 0;
    for (auto _ : state) {
        hitAll(engine);
        for (int f = 0; f < kRetrigger; ++f) {
            engine.renderFrame(out, &taps);
            benchmark::DoNotOptimize(out);
        }
        frames += kRetrigger;
    }
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["realtime_x"] =
        benchmark::Counter(static_cast<double>(frames) / kEngineRate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BusyKit)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The processor's sample loop: render the frames the resampler needs in runs of up
// to 32 (the main engine with taps over the run, then each preview over the run,
// then 14 floats pushed per frame), pull 14 values for 4 samples at a time.
void BM_AudioPath(benchmark::State& state) {
    const double rate = static_cast<double>(state.range(0));
    tavo::EngineBridge main;
    loadBusyKit(main);
    std::array<std::unique_ptr<tavo::EngineBridge>, 2> previews;
    for (auto& p : previews) {
        p = std::make_unique<tavo::EngineBridge>();
        loadBusyKit(*p);
    }
    tavo::Resampler resampler;
    resampler.setup(rate, 14);
    warmUp(*main.engine, 120000);

    constexpr int kRun = 32;
    tavo::Engine::BusFrame out{};
    tavo::Engine::BusFrame previewOut{};
    tavo::FrameTaps taps;
    float frames[kRun][14];
    float previewSum[2][kRun];
    float samples[tavo::Resampler::kBatch][14];
    constexpr float kScale = 1.0f / 2147483648.0f;
    int64_t pulled = 0;
    int64_t mainPeak = 0;
    constexpr int kBlock = 512;
    for (auto _ : state) {
        const int64_t blockFrames = resampler.framesNeededFor(resampler.pulled() + kBlock - 1);
        for (int s = 0; s < kBlock; s += tavo::Resampler::kBatch) {
            // At these rates a batch of pulls with a run for it stays within what
            // the resampler holds ahead (the processor checks this per batch).
            const int64_t needed = resampler.framesNeededFor(resampler.pulled() + tavo::Resampler::kBatch - 1);
            while (resampler.pushed() < needed) {
                const int64_t first = resampler.pushed();
                const int run = static_cast<int>(std::min<int64_t>(blockFrames - first, kRun));
                for (int k = 0; k < run; ++k) {
                    if ((first + k) % kRetrigger == 0) hitAll(*main.engine);
                    main.engine->renderFrame(out, &taps);
                    for (int c = 0; c < 6; ++c) {
                        const int64_t m = taps.eqOut[static_cast<size_t>(c)];
                        mainPeak = std::max(mainPeak, m < 0 ? -m : m);
                    }
                    for (int bus = 0; bus < 7; ++bus) {
                        frames[k][2 * bus] = static_cast<float>(out[static_cast<size_t>(bus)][0]) * kScale;
                        frames[k][2 * bus + 1] = static_cast<float>(out[static_cast<size_t>(bus)][1]) * kScale;
                    }
                    previewSum[0][k] = 0.0f;
                    previewSum[1][k] = 0.0f;
                }
                for (auto& preview : previews) {
                    tavo::Engine& pe = *preview->engine;
                    for (int k = 0; k < run; ++k) {
                        const int64_t f = first + k;
                        if (f % kPreviewSpacing == 0) pe.noteOn(static_cast<int>((f / kPreviewSpacing) % 6), 100);
                        pe.renderFrame(previewOut, nullptr);
                        previewSum[0][k] += static_cast<float>(previewOut[0][0]) * kScale;
                        previewSum[1][k] += static_cast<float>(previewOut[0][1]) * kScale;
                    }
                }
                for (int k = 0; k < run; ++k) {
                    frames[k][0] += previewSum[0][k];
                    frames[k][1] += previewSum[1][k];
                    resampler.push(frames[k]);
                }
            }
            resampler.pull(samples[0], tavo::Resampler::kBatch, 0x3FFFu);
            benchmark::DoNotOptimize(samples);
            pulled += tavo::Resampler::kBatch;
        }
    }
    benchmark::DoNotOptimize(mainPeak);
    state.counters["realtime_x"] =
        benchmark::Counter(static_cast<double>(pulled) / rate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AudioPath)->Arg(44100)->Arg(48000)->Arg(96000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A hit that sounds for the whole 20 seconds: a long 16-partial bank and a long
// noise decay, re-struck by a decaying echo series at full echo amount.
tavo::ChannelParams fullLengthHit() {
    tavo::ChannelParams p;
    p[tavo::Param::tone_wave] = waveIndex(1);
    p[tavo::Param::tone_decay] = 50;
    p[tavo::Param::noise_attack] = 50;
    p[tavo::Param::noise_decay] = 50;
    p[tavo::Param::echo_feedback] = 20;
    p[tavo::Param::echo_amount] = 20;
    return p;
}

void BM_HitRenderFullLength(benchmark::State& state) {
    const tavo::ChannelParams params = fullLengthHit();
    double length = 0.0;
    for (auto _ : state) {
        tavo::HitLevels levels;
        tavo::renderHitLevels(params, 127, levels, {});
        length = levels.length;
        benchmark::DoNotOptimize(levels.tone.data());
    }
    state.counters["length_s"] = length;
}
BENCHMARK(BM_HitRenderFullLength)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// ---- Engine cost by workload: idle, one hit then silence, a groove ----
// A musician's kit is silent most of the time between hits, so these follow the
// engine through the common cases: no hits at all on the default kit, one hit on
// one channel followed by silence, and a 120 BPM groove on a factory kit. Each
// renders with taps, as the processor does.

// The factory kit "STAGE ATTIC" (bank "FACTORY"): every parameter of its six
// channels in parameter order, echo_bpm at its default.
constexpr int kGrooveKit[6][tavo::kNumParams] = {
    // KICK HARD DROP
    {1, 28, 0, 0, 0, 0, 5, 0, 0, 0, 31, 3, -1, 0, 0, 41, 29, 44, 25, 19, 25, 0, 0, 19, 0, 68, 76, 19, 14, 0, 36, 0, 70, 20},
    // SNARE FAT
    {2, 36, 5, 0, 0, 1, 15, 0, 0, 0, 26, 23, -1, 0, 0, 37, 29, 50, 25, 0, 25, 0, 0, 13, 0, 125, 63, 12, 0, 0, 23, 0, 48, 18},
    // HAT CLOSED
    {3, 40, 0, 0, 0, 0, 9, 0, 0, 0, 25, 39, -1, 0, 0, 50, 7, 37, 25, 33, 25, 0, 0, 4, 0, 230, 50, 25, 0, 0, 15, 1, 56, 23},
    // HAT OPEN
    {3, 40, 0, 0, 0, 0, 19, 0, 0, 0, 25, 39, -1, 0, 0, 36, 7, 37, 25, 33, 25, 0, 0, 18, 0, 230, 50, 25, 0, 0, 15, 1, 56, 25},
    // TOM HI
    {0, 19, 0, 0, 0, 0, 4, 0, 0, 0, 24, 22, -1, 0, 0, 29, 0, 36, 25, 10, 25, 1, 0, 22, 0, 110, 66, 12, 9, 9, 37, 0, 50, 13},
    // TOM LO LONG
    {0, 19, 0, 0, 0, 0, 4, 0, 0, 0, 24, 22, -1, 0, 0, 28, 0, 36, 25, 10, 25, 1, 0, 23, 0, 106, 66, 12, 9, 9, 37, 0, 50, 27},
};

void loadGrooveKit(tavo::EngineBridge& bridge) {
    for (size_t c = 0; c < 6; ++c) {
        tavo::ChannelParams p;
        for (int k = 0; k < tavo::kNumParams; ++k)
            if (kGrooveKit[c][k] >= 0) p[k] = kGrooveKit[c][k];
        bridge.params[c] = p;
    }
    bridge.echoTempo = 90;
    bridge.reset();
}

// One bar of 4/4 at 120 BPM is two seconds; its eighths start at these frames
// (eighth k of a bar at k x 9521.484375 frames, rounded down).
constexpr int64_t kBarFrames = 76172;
constexpr int64_t eighthFrame(int k) { return static_cast<int64_t>(k) * 9521484375 / 1000000; }

// Renders frames [0, count) of a workload: hits(frame) queues the hits of a frame.
template <typename Hits>
int64_t renderRun(tavo::Engine& engine, int64_t count, Hits&& hits) {
    tavo::Engine::BusFrame out{};
    tavo::FrameTaps taps;
    for (int64_t f = 0; f < count; ++f) {
        hits(f);
        engine.renderFrame(out, &taps);
        benchmark::DoNotOptimize(out);
    }
    return count;
}

void reportRate(benchmark::State& state, int64_t frames) {
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["realtime_x"] =
        benchmark::Counter(static_cast<double>(frames) / kEngineRate, benchmark::Counter::kIsRate);
}

// The default kit with no hits at all.
void BM_IdleEngine(benchmark::State& state) {
    tavo::EngineBridge bridge;
    tavo::Engine& engine = *bridge.engine;
    renderRun(engine, 40000, [](int64_t) {});
    int64_t frames = 0;
    for (auto _ : state) frames += renderRun(engine, kBarFrames, [](int64_t) {});
    reportRate(state, frames);
}
BENCHMARK(BM_IdleEngine)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The factory kit's snare struck once, then two seconds of silence, over and over.
void BM_OneHitThenSilence(benchmark::State& state) {
    tavo::EngineBridge bridge;
    loadGrooveKit(bridge);
    tavo::Engine& engine = *bridge.engine;
    int64_t frames = 0;
    for (auto _ : state) {
        frames += renderRun(engine, kBarFrames, [&](int64_t f) {
            if (f == 0) engine.noteOn(1, 110);
        });
    }
    reportRate(state, frames);
}
BENCHMARK(BM_OneHitThenSilence)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A 120 BPM groove on the factory kit: the kick on the quarters, the snare on 2 and
// 4, the closed hat on the eighths, and one more channel every bar (the open hat,
// which the closed hat chokes, then the two toms in turn) on the bar's last eighth.
void BM_Groove(benchmark::State& state) {
    tavo::EngineBridge bridge;
    loadGrooveKit(bridge);
    tavo::Engine& engine = *bridge.engine;
    int64_t frames = 0;
    int bar = 0;
    for (auto _ : state) {
        int next = 0;
        frames += renderRun(engine, kBarFrames, [&](int64_t f) {
            if (next >= 8 || f != eighthFrame(next)) return;
            if (next % 2 == 0) engine.noteOn(0, 112);
            if (next == 2 || next == 6) engine.noteOn(1, 104);
            engine.noteOn(2, next % 2 == 0 ? 96 : 72);
            if (next == 7) engine.noteOn(3 + bar % 3, 90);
            ++next;
        });
        ++bar;
    }
    reportRate(state, frames);
}
BENCHMARK(BM_Groove)->Unit(benchmark::kMillisecond)->MinTime(2.0);

#ifdef TAVO_BENCH_PROCESSOR
// ---- The processor's whole audio block (processBlock at 48 kHz, 512 samples):
// idle (a factory kit loaded, no hits, no previews), a 120 BPM groove on that
// kit, and the busy kit re-hit as in BM_AudioPath (without its previews), each
// fed its hits as MIDI note-ons. The processor reads its USER bank on
// construction, so HOME and the data folder point at an empty temporary folder.
namespace processor_path {

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

void useTemporaryHome() {
    static bool done = false;
    if (done) return;
    done = true;
    std::string pattern = (std::filesystem::temp_directory_path() / "tavo-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    static std::filesystem::path folder;
    folder = pattern;
    std::filesystem::create_directories(folder / "data");
    ::setenv("HOME", folder.c_str(), 1);
    ::setenv("TAVO_VIVOR_TEST_DATA_DIR", (folder / "data").c_str(), 1);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
}

// A factory kit with a kick, a snare, two hats and two toms on channels 1 to 6.
const Kit& grooveKit() {
    for (const auto& bank : presets::kitBanks())
        for (const auto& entry : bank.kits)
            if (entry.kit.name == "STAGE ATTIC") return entry.kit;
    std::abort();
}

Kit busyKit() {
    Kit kit;
    for (int c = 0; c < 6; ++c) kit.channels[static_cast<size_t>(c)] = busyChannel(c);
    return kit;
}

std::unique_ptr<PluginProcessor> makeProcessor(const Kit& kit) {
    useTemporaryHome();
    auto p = std::make_unique<PluginProcessor>();
    p->setRateAndBufferSizeDetails(kRate, kBlock);
    p->prepareToPlay(kRate, kBlock);
    p->loadKit(kit);
    return p;
}

// The note of channel c (the processor's default MIDI notes).
int noteOf(int channel) { return 36 + channel; }

// The groove's hits due at sample position t (a multiple of an eighth): kick on
// the quarters, snare on 2 and 4, closed hat on the eighths, and on the last
// eighth of every bar one more channel (open hat, high tom, low tom in turn).
void grooveHits(int64_t t, std::vector<int>& channels) {
    constexpr int64_t kEighth = static_cast<int64_t>(kRate * 60.0 / 120.0 / 2.0);
    channels.clear();
    if (t % kEighth != 0) return;
    const int64_t eighth = t / kEighth;
    const int64_t inBar = eighth % 8;
    if (inBar % 2 == 0) channels.push_back(0);
    if (inBar == 2 || inBar == 6) channels.push_back(1);
    channels.push_back(2);
    if (inBar == 7) channels.push_back(3 + static_cast<int>((eighth / 8) % 3));
}

enum class Pattern { idle, groove, busy };

void run(benchmark::State& state, const Kit& kit, Pattern pattern) {
    auto processor = makeProcessor(kit);
    juce::AudioBuffer<float> buffer(std::max(processor->getTotalNumOutputChannels(), 2), kBlock);
    juce::MidiBuffer midi;
    std::vector<int> hits;
    hits.reserve(8);
    int64_t position = 0;
    constexpr int64_t kEighth = static_cast<int64_t>(kRate * 60.0 / 120.0 / 2.0);
    // The busy kit is re-hit every kRetrigger engine frames, as in BM_AudioPath.
    const int64_t busySpacing = static_cast<int64_t>(kRetrigger * kRate / kEngineRate);
    auto block = [&] {
        midi.clear();
        if (pattern == Pattern::groove) {
            const int64_t next = (position + kEighth - 1) / kEighth * kEighth;
            for (int64_t t = next; t < position + kBlock; t += kEighth) {
                grooveHits(t, hits);
                for (int c : hits)
                    midi.addEvent(juce::MidiMessage::noteOn(1, noteOf(c), static_cast<juce::uint8>(110)),
                                  static_cast<int>(t - position));
            }
        } else if (pattern == Pattern::busy) {
            const int64_t next = (position + busySpacing - 1) / busySpacing * busySpacing;
            for (int64_t t = next; t < position + kBlock; t += busySpacing)
                for (int c = 0; c < 6; ++c)
                    midi.addEvent(juce::MidiMessage::noteOn(1, noteOf(c), static_cast<juce::uint8>(127)),
                                  static_cast<int>(t - position));
        }
        processor->processBlock(buffer, midi);
        position += kBlock;
    };
    // Two seconds first: the kit's load settles and, with hits, every voice rings.
    while (position < static_cast<int64_t>(2 * kRate)) block();
    int64_t samples = 0;
    for (auto _ : state) {
        block();
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
        samples += kBlock;
    }
    state.counters["realtime_x"] =
        benchmark::Counter(static_cast<double>(samples) / kRate, benchmark::Counter::kIsRate);
}

void BM_ProcessorIdle(benchmark::State& state) { run(state, grooveKit(), Pattern::idle); }
void BM_ProcessorGroove(benchmark::State& state) { run(state, grooveKit(), Pattern::groove); }
void BM_ProcessorBusy(benchmark::State& state) { run(state, busyKit(), Pattern::busy); }
BENCHMARK(BM_ProcessorIdle)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
// Whole bars (a bar is 187.5 blocks): at least 2 s of run time covers many.
BENCHMARK(BM_ProcessorGroove)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_ProcessorBusy)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace processor_path
#endif  // TAVO_BENCH_PROCESSOR

}  // namespace

// The processor's cases need JUCE's message manager, which lives as long as main.
int main(int argc, char** argv) {
#ifdef TAVO_BENCH_PROCESSOR
    const juce::ScopedJuceInitialiser_GUI juce;
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
