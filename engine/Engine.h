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
// renderFrame per engine frame, kEngineRate (38,085.9375) times a second.
// Construction allocates every queue; nothing allocates, locks or waits
// afterwards. The hit counters are the only state another thread may read while
// the engine runs.
//
// Deterministic: the same calls in the same order give the same frames.
//
// ---- One frame, in order (Engine.cpp, State::render) ----
//
// Frame start (State::frameStart):
//  1. A channel with a queued hit or a due echo record has its tick counter
//     re-phased to 8 within its 16-frame cycle (core/TickSchedule.h).
//  2. Wave ticks: a channel whose tone counts down a timed wave switch
//     (kWaveSwitchFrames after a tone_wave change) steps that count.
//  3. The tick group: each channel's counter picks at most one group (F2, F4,
//     F16, F32 or F256, core/TickSchedule.h) and the channel's components run
//     their step of that name: the tone's tickF2 ... tickF256, the noise voice's
//     tickF2 / tickF32 / tickF256, the click's tickF2 / tickF4 / tickF16. While
//     the six counters agree, one switch serves all six.
//  4. Hits: the queued hits start (a velocity of kChokeVelocity or more chokes
//     the mute group; each hit leaves an echo record, latches the channel's
//     settings and triggers its tone, noise voice and click).
//  5. Echoes: due records of the echo store start the voice again at their
//     level (chain/Echo.h); records that repeat are queued one interval later.
// Then the signal, over the six channels at a time:
//  6. Noise words: from the shared stream, or one per channel when independent
//     (noise/NoiseSource.h).
//  7. Mixer: the output stage sums the channels' EQ outputs of the previous
//     frame into the seven buses (chain/OutputStage.h).
//  8. Clicks: the click lanes step; their outputs before the step are this
//     frame's clicks (chain/Click.h).
//  9. Tones: each channel's tone generator renders its active model
//     (tone/ToneChannel.h, tone/models/).
// 10. Noise lanes: the six noise filters step together on envelope x noise word
//     (noise/NoiseLanes.h).
// 11. Distortion: tone plus noise, shifted right by 2, through the channel's
//     distortion; the click is added (chain/Distortion.h).
// 12. EQ lanes: the six equalisers step together; their outputs are what the
//     mixer reads in the next frame (chain/ChannelEq.h).
// 13. The frame count advances; every 4th frame the mixer's gain glides step.
//
// ---- Channel objects and lanes ----
// Each component keeps one object per channel (NoiseChannel, Click, ChannelEq)
// that takes the settings, runs the slow ticks and holds the formats. The work of
// every frame runs in lanes instead (NoiseLanes, ClickLanes, EqLanes): the six
// channels' values side by side in doubles, stepped as vectors, with the same bits
// as the objects' own per-frame step (each lane header says why). The lanes hold
// the per-frame state while the engine runs; a change to a channel object goes to
// its lane through one call that does both (the lanes' set, trigger and tickF2,
// NoiseChannel::attach).
//
// ---- Rest ----
// A channel whose whole output stands still is not stepped frame by frame. After a
// frame, an awake channel is tested (every 64 frames, every 256 while it settles):
// its noise voice and click stand still (envelope at 0 with nothing left to run,
// filter at a point a step on an input of 0 keeps), its tone is silent (every
// envelope its frame reads below one level step, no wave switch pending), the
// word its chain makes of those stands still, and a frame of the tone moves
// nothing but its phases (ToneChannel::restFrameExact; the FM models, whose phases
// move by their own sines, keep running their frame instead). It rests then:
//  - still, when one step of every tick group changes nothing but what has a
//    closed form (ToneChannel::restTicksExact); or
//  - ticking, while slow state still settles (a bend or timbre envelope below
//    hearing, an exponent still climbing): its tick groups keep running, and the
//    frames it skips may skip only while the tone's filters hold 0.
// A resting channel's lanes stand still, so a lane pair with both channels at rest
// is not stepped (its equaliser keeps stepping on the word it rests with when it
// has not settled); with all six at rest only the noise stream, the mixer and the
// counters run. It wakes, brought up to date, before anything else of a frame that
// starts or chokes a voice on it (a hit, an audible due echo record, a choking hit
// in its mute group) and before a parameter change that reaches its running state:
// the phases advance by their increments times the frames skipped, and for a still
// rest the linear envelope tails by their steps times the F2 or F4 ticks skipped
// (ToneChannel::restTicks, restFrames); a sample-and-hold or ring distortion's
// phase likewise. The frames are the same bit for bit as with every channel stepped
// (setResting(false)).
//
// ---- Threads ----
// One thread uses an engine at a time. The processor's engine runs on the audio
// thread, which gives it the host values at the start of each block; a preview
// voice's engine is set up on the message thread and then handed to the audio
// thread, which renders it (plugin/Preview.h); the offline hit render
// (device/HitRender.h) runs a private engine on its caller's thread.

#include "engine/core/EngineConstants.h"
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
    // One frame of the voices alone: the frame start (ticks, hits, echoes) and the
    // tone generators, without the noise filters, clicks, distortion, equalisers
    // and mixer. The tone outputs and noise envelopes are those renderFrame gives
    // (none of them reads the chain after the tone); no bus is made and the chain's
    // state is left behind, so an engine rendered this way is for reading those
    // (the offline hit render), not for renderFrame afterwards.
    void renderVoices();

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

    // ---- Rest ----

    // Resting is on by default. Off, every channel is stepped every frame: the
    // frames are the same bit for bit either way (the rest tests compare the two).
    void setResting(bool enabled);
    // The channels resting now: bit c for channel c.
    unsigned restingChannels() const;

private:
    struct State;
    std::unique_ptr<State> state;
};

}  // namespace tavo
