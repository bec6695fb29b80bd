#pragma once

// The editor's one shared view of the processor's host parameters, used by every
// control and view of the interface: finds (and caches) the host parameter of a
// (channel, parameter index) pair, tells whether a channel is silenced by mute or solo
// and which state word its tags show, keeps the list of live parameter controls and
// the parameter changed last, and carries the processor, editor and analyser pointers.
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

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstdint>
#include <map>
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

class Context {
public:
    Context(PluginProcessor* processor, PluginEditor* editor);

    // The host parameter of (channel, index), null when none answers to the pair.
    // Every answer, null included, is cached under channel x 1000 + index + 1000.
    juce::RangedAudioParameter* param(int channel, int index) const;

    // Whether the channel is silenced: by its own mute, or by another channel's solo
    // while its own solo is off. False for a negative channel; a parameter that is not
    // found counts as off.
    bool muted(int channel) const;

    // While one exists, muted() works out each channel once and answers from that:
    // the editor's refresh tick asks it for the strip, the columns, the pages and
    // every control, dozens of times for the same six channels, and nothing in the
    // tick changes mute or solo. Outside it (paints, clicks) muted() reads the
    // parameters afresh. Not nested.
    class TickScope {
    public:
        explicit TickScope(const Context& context);
        ~TickScope();
        TickScope(const TickScope&) = delete;
        TickScope& operator=(const TickScope&) = delete;

    private:
        const Context& context;
    };

    // The state word of a channel's tags: "MUTED", "SOLO", "SILENT" (another channel's
    // solo silences it) or empty (also for a negative channel).
    juce::String tag(int channel) const;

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

private:
    bool mutedNow(int channel) const;

    // The answers of muted() for channels 0..5 inside a TickScope: -1 not yet
    // worked out, else 0 or 1.
    mutable bool tickOpen = false;
    mutable std::array<int8_t, 6> tickMuted{};
};

}  // namespace ui
