/*
 * Builds an engine and brings it to the settings stored beside it; construction and each later
 * reset run the same replay.
 */
#include "engine/EngineBridge.h"

namespace tavo {

EngineBridge::EngineBridge() { reset(); }

EngineBridge::~EngineBridge() = default;

void EngineBridge::reset() {
    auto fresh = std::make_unique<Engine>();
    engine = std::move(fresh);  // the old engine is destroyed once the new one exists
    played.fill(0);
    Engine& e = *engine;

    for (int c = 0; c < Engine::kChannels; ++c) {
        const size_t i = static_cast<size_t>(c);
        for (int p = 0; p < kNumParams; ++p) e.setParam(c, static_cast<Param>(p), params[i][p]);
        e.setMute(c, mute[i]);
        e.setSolo(c, solo[i]);
        e.setOutput(c, output[i]);
        e.setMidiNote(c, midiNote[i]);
        e.setVelocityCurve(c, velocityCurve[i]);
        e.setChromatic(c, chromatic[i]);
        e.setChromaticChannel(c, chromaticChannel[i]);
    }
    // Bus 0 is the main bus and has no switch, so the stored flag at index 0 is not read.
    for (int bus = 1; bus < Engine::kBuses; ++bus) e.setBusEnabled(bus, busEnabled[static_cast<size_t>(bus)]);

    e.setMasterLevel(masterLevel);
    e.noiseIndependent = noiseIndependent;
    e.echoSync = echoSync;
    e.setEchoTempo(echoTempo);
    e.setEchoDivision(echoDivision);
    e.setHostTempo(hostTempo, hostTempoValid);
    e.setMidiChannel(midiChannel);

    // A replayed tone_wave can leave a timed switch pending, so this follows the parameters;
    // without it the new engine would begin by counting the switch down.
    e.finishWaveSwitches();
}

}  // namespace tavo
