// The browser's sounds tab with the whole sound library and a full USER bank
// (100 kits of six channels, none equal to a library sound): gathering the
// sounds with their keys (what opening does), and building the rows and jump
// entries (what every tab change, filter change and resize does). The editor's
// refresh timer runs at 30 Hz, so either must stay well under 33 ms.
//
// Run from a normal build: build/release/bench/BrowserBench

#include "editor/BrowserModel.h"

#include <benchmark/benchmark.h>

namespace {

// A full USER bank whose 600 channels all differ from each other and from the library.
UserBank& fullBank() {
    static UserBank bank;
    static bool filled = false;
    if (!filled) {
        for (int s = 0; s < UserBank::kNumSlots; ++s) {
            Kit& k = bank.slots[static_cast<size_t>(s)];
            k.name = "USER KIT " + juce::String(s + 1);
            for (int c = 0; c < Kit::kNumChannels; ++c) {
                auto& ch = k.channels[static_cast<size_t>(c)];
                ch[tavo::Param::tone_pitch] = s;
                ch[tavo::Param::tone_decay] = 1 + c;
                ch[tavo::Param::pan] = 3;
                ch[tavo::Param::noise_decay] = 7;
                k.channelNames[static_cast<size_t>(c)] = c == 3 ? juce::String() : "HAT " + juce::String(c);
            }
        }
        filled = true;
    }
    return bank;
}

void BM_OpenSoundsTab(benchmark::State& state) {
    ui::BrowserModel model;
    UserBank& bank = fullBank();
    for (auto _ : state) {
        model.fillContent(bank);
        model.tab = ui::BrowserModel::Tab::sounds;
        model.makeRows();
        model.makeJumps();
        benchmark::DoNotOptimize(model.rows.data());
    }
    state.counters["sounds"] = static_cast<double>(model.sounds.size());
    state.counters["rows"] = static_cast<double>(model.rows.size());
}
BENCHMARK(BM_OpenSoundsTab)->Unit(benchmark::kMillisecond);

void BM_SoundsTabRows(benchmark::State& state) {
    ui::BrowserModel model;
    model.fillContent(fullBank());
    model.tab = ui::BrowserModel::Tab::sounds;
    for (auto _ : state) {
        model.makeRows();
        model.makeJumps();
        benchmark::DoNotOptimize(model.rows.data());
    }
    state.counters["sounds"] = static_cast<double>(model.sounds.size());
    state.counters["rows"] = static_cast<double>(model.rows.size());
}
BENCHMARK(BM_SoundsTabRows)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
