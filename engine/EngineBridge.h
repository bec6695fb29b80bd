#pragma once
// Owns one engine together with a copy of every setting sent to it, so that the
// owner can throw the engine away and build a fresh one in the same state.
//
// Formats: the stored settings carry the meaning and ranges of the engine's
// settings of the same name (parameters 0..max of the parameter table, master
// level 0..127, echo tempo code 0..570, echo division 0..10, MIDI channels 0..16,
// notes 0..127, velocity curves 0..5, buses 0..6); the owner writes them unclamped,
// the engine clamps.
//
// Used by one thread at a time: the owner writes a stored setting whenever it sends
// that setting to the engine. reset() allocates (a new engine); it runs where the
// owner prepares playback, never inside an audio block.

#include "engine/Engine.h"
#include "engine/core/ParamTable.h"

#include <array>
#include <cstdint>
#include <memory>

namespace tavo {

class EngineBridge {
public:
    EngineBridge();
    ~EngineBridge();
    EngineBridge(const EngineBridge&) = delete;
    EngineBridge& operator=(const EngineBridge&) = delete;

    // Builds a new engine, then destroys the old one and replays every stored
    // setting into the new one. Pending hits, ringing voices, echo records and hit
    // counters of the old engine are gone; played is cleared.
    void reset();

    std::unique_ptr<Engine> engine;
    std::array<ChannelParams, 6> params;
    int masterLevel = 127;
    bool noiseIndependent = false;
    bool echoSync = true;
    int echoTempo = 90;
    int echoDivision = 2;
    double hostTempo = 120.0;
    bool hostTempoValid = false;
    std::array<bool, 6> mute{};
    std::array<bool, 6> solo{};
    std::array<int, 6> output{};
    std::array<bool, 7> busEnabled{true, true, true, true, true, true, true};  // index 1..6 used
    int midiChannel = 0;
    std::array<int, 6> midiNote{36, 37, 38, 39, 40, 41};
    std::array<int, 6> velocityCurve{};
    std::array<bool, 6> chromatic{};
    std::array<int, 6> chromaticChannel{1, 2, 3, 4, 5, 6};
    // Direct hits played per channel since the last reset (the owner counts them).
    std::array<uint32_t, 6> played{};
};

}  // namespace tavo
