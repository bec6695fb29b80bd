#pragma once

// The editor's one shared view of the processor's host parameters, used by every
// control and view of the interface: finds (and caches) the host parameter of a
// (channel, parameter index) pair, tells whether a channel is silenced by mute or solo
// and which state word its tags show, keeps the list of live parameter controls and
// the parameter changed last, and carries the processor, editor and analyser pointers.
// Tavo Vivor Single has no mute or solo: its Context has no muted() and no tag(),
// and its look-ups use the bare parameter ids, so every channel number reaches the
// one channel's parameters. Code shared by both programs asks silenced() and
// stateTag() below, which answer for either.
//
// Parameter addressing: channel 0..5 (shown 1..6); index 0..33 a tavo::Param sound
// parameter (12, echo_bpm, has no host parameter), 100 mute, 101 solo, 102..106 the
// kit-wide master level, independent noise, echo sync, echo tempo and echo division
// (any channel, normally -1). The integer value of a parameter is its normalised value
// mapped back to its range and rounded to the nearest integer (halves to even); a
// switch is on when that value is not 0.
//
// Message thread only; nothing is locked. The editor creates the Context before any
// page or control and destroys it after all of them.

#include "plugin/Edition.h"
#include "plugin/HostParams.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstdint>
#include <map>
#include <type_traits>
#include <vector>

class PluginProcessor;
class PluginEditor;

namespace tavo::host {
struct ParamDef;
}

namespace ui {

class ParamControl;
class HitAnalyser;

// The definition behind a parameter index: one of the kit-wide ones (102..106; global
// becomes true) or the first per-channel definition with that index (global becomes
// false); null when there is none, global then left as it was.
const tavo::host::ParamDef* findDef(int index, bool& global);

class Context;

// The mute and solo questions of the six-channel program's Context (its base; the
// single edition's Context has an empty base instead).
template <class Self>
class MuteQueries {
public:
    // Whether the channel is silenced: by its own mute, or by another channel's solo
    // while its own solo is off. False for a negative channel; a parameter that is not
    // found counts as off.
    bool muted(int channel) const;

    // The state word of a channel's tags: "MUTED", "SOLO", "SILENT" (another channel's
    // solo silences it) or empty (also for a negative channel).
    juce::String tag(int channel) const;

    // Between these two (Context::TickScope) muted() and tag() work out each
    // channel once and answer from that; outside they read the parameters afresh.
    void openTick() const {
        tickStates.fill(-1);
        tickOpen = true;
    }
    void closeTick() const { tickOpen = false; }

private:
    // A channel's state: what its tags show, which also tells whether it is silenced.
    enum State : int8_t { clear, ownMute, ownSolo, silent };
    State state(int channel) const;
    State stateNow(int channel) const;

    // The states of channels 0..5 inside a tick, -1 while not yet worked out.
    mutable bool tickOpen = false;
    mutable std::array<int8_t, 6> tickStates{};
};

struct NoMuteQueries {
    void openTick() const {}
    void closeTick() const {}
};

class Context : public std::conditional_t<tavo::kSingleEdition, NoMuteQueries, MuteQueries<Context>> {
public:
    Context(PluginProcessor* processor, PluginEditor* editor);

    // The host parameter of (channel, index), null when none answers to the pair.
    // Every answer, null included, is cached under channel x 1000 + index + 1000.
    juce::RangedAudioParameter* param(int channel, int index) const;

    // While one exists, muted() works out each channel once and answers from that:
    // the editor's refresh tick asks it for the strip, the columns, the pages and
    // every control, dozens of times for the same six channels, and nothing in the
    // tick changes mute or solo. Outside it (paints, clicks) muted() reads the
    // parameters afresh. Not nested.
    class TickScope {
    public:
        explicit TickScope(const Context& c) : context(c) { context.openTick(); }
        ~TickScope() { context.closeTick(); }
        TickScope(const TickScope&) = delete;
        TickScope& operator=(const TickScope&) = delete;

    private:
        const Context& context;
    };

    // The key under which param() caches a pair.
    static int cacheKey(int channel, int index) { return channel * 1000 + index + 1000; }

    // The integer value of a host parameter (0 for a null parameter).
    static int valueOf(const juce::RangedAudioParameter* parameter);

    // Per channel, the time on JUCE's high-resolution millisecond counter until which
    // the editor lights the channel's hit indicator (written and read by its timer).
    double hitUntilMs[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    // The host parameter that a control changed last, with its channel and index.
    juce::RangedAudioParameter* lastParam = nullptr;
    int lastChannel = -1;
    int lastIndex = -1;
    // Every live parameter control in order of construction (not owned).
    std::vector<ParamControl*> controls;
    // The hit analyser, set by the editor once its thread runs (not owned).
    HitAnalyser* analyser = nullptr;
    PluginProcessor* processor = nullptr;  // not owned
    PluginEditor* editor = nullptr;        // the editor that owns this Context
    // Every look-up made so far; the set of host parameters never changes, so an
    // entry is never invalidated.
    mutable std::map<int, juce::RangedAudioParameter*> cache;
};

// The six-channel program's mute and solo questions, made only where a Context
// has them.
inline constexpr int kMuteChannels = 6;

template <class Self>
inline typename MuteQueries<Self>::State MuteQueries<Self>::state(int channel) const {
    if (!tickOpen || channel < 0 || channel >= kMuteChannels)
        return stateNow(channel);
    auto& known = tickStates[static_cast<size_t>(channel)];
    if (known < 0)
        known = stateNow(channel);
    return static_cast<State>(known);
}

template <class Self>
inline typename MuteQueries<Self>::State MuteQueries<Self>::stateNow(int channel) const {
    const auto& self = static_cast<const Self&>(*this);
    if (channel < 0)
        return clear;
    if (Self::valueOf(self.param(channel, tavo::host::kMute)) != 0)
        return ownMute;
    if (Self::valueOf(self.param(channel, tavo::host::kSolo)) != 0)
        return ownSolo;
    // Neither switch of its own is on: silenced when any other channel is soloed.
    for (int c = 0; c < kMuteChannels; ++c)
        if (Self::valueOf(self.param(c, tavo::host::kSolo)) != 0)
            return silent;
    return clear;
}

template <class Self>
inline bool MuteQueries<Self>::muted(int channel) const {
    const State s = state(channel);
    return s == ownMute || s == silent;
}

template <class Self>
inline juce::String MuteQueries<Self>::tag(int channel) const {
    switch (state(channel)) {
        case ownMute: return "MUTED";
        case ownSolo: return "SOLO";
        case silent: return "SILENT";
        case clear: break;
    }
    return {};
}


// Whether a channel is silenced by mute or solo (never in the single edition).
template <class C>
bool silenced(const C& context, int channel) {
    if constexpr (requires { context.muted(channel); })
        return context.muted(channel);
    else
        return false;
}

// The state word a channel's tags show (always empty in the single edition).
template <class C>
juce::String stateTag(const C& context, int channel) {
    if constexpr (requires { context.tag(channel); })
        return context.tag(channel);
    else
        return {};
}

}  // namespace ui
