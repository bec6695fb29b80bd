// Parsing the built-in content: the first presets::sounds() call of a process (it
// parses the four embedded documents and resolves the sound library), measured
// once and reported as a counter, and the same build from the documents repeated.

#include "content/BuiltInContent.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

double firstCallSeconds = 0.0;

void BM_FirstSoundsCall(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(&presets::sounds());
    state.counters["first_call_ms"] = firstCallSeconds * 1000.0;
    size_t bytes = 0;
    for (const auto& d : presets::embeddedDocuments())
        bytes += d.size();
    state.counters["document_bytes"] = static_cast<double>(bytes);
    state.counters["sounds"] = static_cast<double>(presets::sounds().size());
}

void BM_BuildContent(benchmark::State& state) {
    const auto docs = presets::embeddedDocuments();
    for (auto _ : state) {
        auto content = presets::buildContent(docs);
        benchmark::DoNotOptimize(content.sounds.data());
    }
}

}  // namespace

BENCHMARK(BM_FirstSoundsCall)->Iterations(1);
BENCHMARK(BM_BuildContent)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // The very first call, before anything else has built the content.
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(&presets::sounds());
    firstCallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
