#include "engine/Engine.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

// First cut of the engine: the settings, the hit queue and the counters; the
// channel chain renders silence until its components are wired in.

namespace tavo {

namespace {

struct PendingHit {
    int channel;
    int velocity;
    int pitchOffset;
};

int clampInt(int v, int lo, int hi) { return std::clamp(v, lo, hi); }

bool validChannel(int c) { return c >= 0 && c < Engine::kChannels; }

}  // namespace

struct Engine::State {
    std::array<ChannelParams, 6> params{};
    int masterLevel = 127;
    int echoTempo = 90;
    int echoDivision = 2;
    int midiChannel = 0;
    double hostTempo = 120.0;
    bool hostTempoValid = false;
    std::array<bool, 7> busEnabled{true, true, true, true, true, true, true};

    std::array<bool, 6> mute{};
    std::array<bool, 6> solo{};
    std::array<int, 6> output{};
    std::array<int, 6> midiNote{36, 37, 38, 39, 40, 41};
    std::array<int, 6> velocityCurve{};
    std::array<bool, 6> chromatic{};
    std::array<int, 6> chromaticChannel{1, 2, 3, 4, 5, 6};

    std::array<std::atomic<uint32_t>, 6> hits{};
    std::vector<PendingHit> pending;
    std::vector<PendingHit> spare;
    uint64_t frames = 0;

    State() {
        pending.reserve(kMaxPendingHits);
        spare.reserve(kMaxPendingHits);
    }
};

Engine::Engine() : state(std::make_unique<State>()) {}

Engine::~Engine() = default;

void Engine::setParam(int channel, Param p, int value) {
    if (!validChannel(channel)) return;
    const int i = static_cast<int>(p);
    if (i < 0 || i >= kNumParams) return;
    state->params[static_cast<size_t>(channel)][p] = clampInt(value, 0, paramInfo(p).max);
}

const ChannelParams& Engine::params(int channel) const {
    return state->params[static_cast<size_t>(clampInt(channel, 0, 5))];
}

void Engine::setMasterLevel(int level) { state->masterLevel = clampInt(level, 0, 127); }
void Engine::setEchoTempo(int code) { state->echoTempo = clampInt(code, 0, 570); }
void Engine::setEchoDivision(int division) { state->echoDivision = clampInt(division, 0, 10); }
void Engine::setMidiChannel(int midiChannel) { state->midiChannel = clampInt(midiChannel, 0, 16); }

void Engine::setHostTempo(double bpm, bool valid) {
    const bool ok = valid && std::isfinite(bpm) && bpm >= 1.0;
    state->hostTempoValid = ok;
    if (ok) state->hostTempo = bpm;
}

void Engine::setMute(int channel, bool mute) {
    if (!validChannel(channel)) return;
    state->mute[static_cast<size_t>(channel)] = mute;
    updateMutes();
}

void Engine::setSolo(int channel, bool solo) {
    if (!validChannel(channel)) return;
    state->solo[static_cast<size_t>(channel)] = solo;
    updateMutes();
}

void Engine::updateMutes() {}

void Engine::setOutput(int channel, int bus) {
    if (!validChannel(channel)) return;
    state->output[static_cast<size_t>(channel)] = (bus >= 0 && bus <= 6) ? bus : 0;
}

void Engine::setBusEnabled(int bus, bool enabled) {
    if (bus >= 1 && bus <= 6) state->busEnabled[static_cast<size_t>(bus)] = enabled;
}

void Engine::setMidiNote(int channel, int note) {
    if (validChannel(channel)) state->midiNote[static_cast<size_t>(channel)] = clampInt(note, 0, 127);
}

void Engine::setVelocityCurve(int channel, int curve) {
    if (validChannel(channel)) state->velocityCurve[static_cast<size_t>(channel)] = clampInt(curve, 0, 5);
}

void Engine::setChromatic(int channel, bool chromatic) {
    if (validChannel(channel)) state->chromatic[static_cast<size_t>(channel)] = chromatic;
}

void Engine::setChromaticChannel(int channel, int midiChannel) {
    if (validChannel(channel))
        state->chromaticChannel[static_cast<size_t>(channel)] = clampInt(midiChannel, 1, 16);
}

void Engine::finishWaveSwitches() {}

void Engine::noteOn(int channel, int velocity) {
    if (!validChannel(channel) || velocity <= 0) return;
    trigger(channel, std::min(velocity, 127), 0);
}

void Engine::noteOnNote(int note, int velocity, int midiChannel) {
    if (note < 0 || note > 127 || velocity <= 0) return;
    velocity = std::min(velocity, 127);
    bool taken = false;
    for (int c = 0; c < kChannels; ++c) {
        const auto i = static_cast<size_t>(c);
        if (state->chromatic[i] && state->chromaticChannel[i] == midiChannel) {
            trigger(c, velocity, 2 * note - 120);
            taken = true;
        }
    }
    if (taken) return;
    if (state->midiChannel != 0 && state->midiChannel != midiChannel) return;
    for (int c = 0; c < kChannels; ++c) {
        const auto i = static_cast<size_t>(c);
        if (!state->chromatic[i] && state->midiNote[i] == note) trigger(c, velocity, 0);
    }
}

void Engine::trigger(int channel, int velocity, int pitchOffset) {
    if (!validChannel(channel)) return;
    if (state->pending.size() >= static_cast<size_t>(kMaxPendingHits)) return;
    state->hits[static_cast<size_t>(channel)].fetch_add(1, std::memory_order_relaxed);
    state->pending.push_back({channel, clampInt(velocity, 1, 127), pitchOffset});
}

void Engine::purgeEcho(int) {}

void Engine::renderFrame(BusFrame& out, FrameTaps* taps) {
    state->pending.swap(state->spare);
    state->spare.clear();
    for (auto& bus : out) bus = {0, 0};
    if (taps != nullptr) *taps = FrameTaps{};
    ++state->frames;
}

uint32_t Engine::hitCount(int channel) const {
    if (!validChannel(channel)) return 0;
    return state->hits[static_cast<size_t>(channel)].load(std::memory_order_relaxed);
}

uint64_t Engine::frameCount() const { return state->frames; }
int64_t Engine::toneOutput(int) const { return 0; }
int Engine::noiseEnvelopeValue(int) const { return 0; }
int Engine::noiseEnvelopeExponent(int) const { return 0; }
double Engine::noiseEnvelopeLevel(int) const { return 0.0; }
bool Engine::hasPendingEcho() const { return false; }

}  // namespace tavo
