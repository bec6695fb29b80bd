// The browser's sounds tab with the whole sound library (the built-in one, and one
// of the full factory size) and a full USER bank (100 kits of six channels, none
// equal to a library sound): gathering the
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

// A library of the full factory size (1,591 sounds over the 13 roles), all distinct,
// for a figure that does not depend on the content built in today.
const presets::Content& fullSizeLibrary() {
    static const presets::Content content = [] {
        presets::Content c;
        c.roles = {"KICK", "SNARE", "CLAP", "HAT", "CYMBAL", "TOM", "RIM", "PERC", "BELL", "ZAP", "SHAKER", "NOISE", "FX"};
        for (int i = 0; i < 1591; ++i) {
            Sound s;
            s.name = "SOUND " + juce::String(i);
            s.kit = "KIT " + juce::String(i / 6);
            s.bank = "FACTORY";
            s.role = c.roles[static_cast<size_t>(i) % c.roles.size()];
            s.params[tavo::Param::tone_pitch] = i % 250;
            s.params[tavo::Param::tone_decay] = i / 250;
            s.params[tavo::Param::level] = 40;
            c.sounds.push_back(s);
        }
        return c;
    }();
    return content;
}

void BM_OpenSoundsTabFullSizeLibrary(benchmark::State& state) {
    ui::BrowserModel model(ui::BrowserLibrary::of(fullSizeLibrary()));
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
BENCHMARK(BM_OpenSoundsTabFullSizeLibrary)->Unit(benchmark::kMillisecond);

void BM_SoundsTabRowsFullSizeLibrary(benchmark::State& state) {
    ui::BrowserModel model(ui::BrowserLibrary::of(fullSizeLibrary()));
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
BENCHMARK(BM_SoundsTabRowsFullSizeLibrary)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
