#pragma once
// The six-channel drum engine: per channel a tone generator, a noise voice and a
// click generator, then distortion and channel EQ; one mixer sums the channels into
// seven stereo buses (bus 0 main, buses 1..6 the separate outputs).
//
// Formats: hit velocities are MIDI 1..127 (turned into a Q15 hit level by the
// channel's velocity curve); parameters are the integers 0..max of the parameter
// table; bus outputs are 16.16 words (upper 16 bits a Q15 sample, lower 16 bits its
// fraction) that the caller reads as Q31 samples.
//
// Runs on one thread (the audio thread, or an offline render's own thread): one
// renderFrame per engine frame, 38,085.9375 times a second. Construction allocates
// every queue; nothing allocates, locks or waits afterwards. The hit counters are
// the only state another thread may read while the engine runs.
//
// Deterministic: the same calls in the same order give the same frames.

#include "engine/core/ParamTable.h"

#include <array>
#include <cstdint>
#include <memory>

namespace tavo {

// The per-channel values of one frame's channel chain, filled by renderFrame on
// request. Index is the channel 0..5.
struct FrameTaps {
    std::array<int64_t, 6> toneNoise{};     // tone plus noise term, 40-bit sum
    std::array<int64_t, 6> distortionIn{};  // that sum shifted right by 2
    std::array<int64_t, 6> distortionOut{}; // the distortion's result, 40-bit
    std::array<int64_t, 6> channelWord{};   // after the click is added, 16.16 word
    std::array<int64_t, 6> eqOut{};         // after the channel EQ, 16.16 word (the channel's output)
};

class Engine {
public:
    static constexpr int kChannels = 6;
    static constexpr int kBuses = 7;
    static constexpr int kMaxPendingHits = 256;

    // out[bus][side]: side 0 left, 1 right; 16.16 words.
    using BusFrame = std::array<std::array<int, 2>, 7>;

    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Written directly by the owner; read every frame (noise) and whenever an echo
    // interval is computed (sync).
    bool noiseIndependent = false;
    bool echoSync = true;

    // ---- Settings (all clamp or map out-of-range values as documented) ----

    // Clamps value to 0..max of p's row, stores it and passes it on at once or at
    // the channel's next hit, depending on the parameter. A channel outside 0..5 is
    // ignored.
    void setParam(int channel, Param p, int value);
    // The stored (clamped) parameters of a channel 0..5.
    const ChannelParams& params(int channel) const;

    void setMasterLevel(int level);       // 0..127
    void setEchoTempo(int code);          // 0..570, tempo code (see echo::bpm)
    void setEchoDivision(int division);   // 0..10, beat division
    void setMidiChannel(int midiChannel); // 0..16, 0 = omni
    // The tempo counts only when valid is true and bpm is finite and at least 1;
    // an invalid call keeps the last valid tempo and marks it invalid.
    void setHostTempo(double bpm, bool valid);

    void setMute(int channel, bool mute);
    void setSolo(int channel, bool solo);
    // Recomputes every channel's effective mute from the mute and solo flags.
    void updateMutes();
    void setOutput(int channel, int bus);           // 0..6, anything else stores 0
    void setBusEnabled(int bus, bool enabled);      // buses 1..6 only
    void setMidiNote(int channel, int note);        // 0..127
    void setVelocityCurve(int channel, int curve);  // 0..5
    void setChromatic(int channel, bool chromatic);
    void setChromaticChannel(int channel, int midiChannel);  // 1..16
    // Completes every pending timed wave switch at once.
    void finishWaveSwitches();

    // ---- Hits ----

    // A direct hit: ignored unless channel is 0..5 and velocity > 0; velocity is
    // limited to 127.
    void noteOn(int channel, int velocity);
    // A MIDI note-on on midiChannel 1..16: chromatic channels on that MIDI channel
    // take it first (pitch offset 2 x (note - 60)); otherwise, through the MIDI
    // channel filter, every non-chromatic channel whose note it is.
    void noteOnNote(int note, int velocity, int midiChannel);
    // Counts and queues a hit while fewer than 256 are pending; otherwise the hit is
    // dropped and not counted. It starts at the beginning of the next renderFrame.
    void trigger(int channel, int velocity, int pitchOffset);
    // Removes every echo record of a channel.
    void purgeEcho(int channel);

    // ---- Rendering ----

    // Renders one frame into out and, when taps is given, fills it.
    void renderFrame(BusFrame& out, FrameTaps* taps = nullptr);

    // ---- Read-only views ----

    // Hits queued for a channel since construction (32-bit wrap); safe from any thread.
    uint32_t hitCount(int channel) const;
    // Frames rendered since construction.
    uint64_t frameCount() const;
    // The tone generator's output of the last frame (40-bit value).
    int64_t toneOutput(int channel) const;
    // The noise envelope of a channel after the last frame: its Q15 value and its
    // exponent; level() = value / 32768 x 2^-exponent.
    int noiseEnvelopeValue(int channel) const;
    int noiseEnvelopeExponent(int channel) const;
    double noiseEnvelopeLevel(int channel) const;
    // True while the echo store holds a record that can still sound (level >= 520).
    bool hasPendingEcho() const;

private:
    struct State;
    std::unique_ptr<State> state;
};

}  // namespace tavo
