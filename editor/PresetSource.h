#pragma once

// Where the current kit came from, and the rules built on it: stepping to the next or
// previous kit of the source bank, the header's source label and the kit-modified test.
//
// A source is the processor's (presetBank, presetIndex, presetRandom): bank -1 none,
// 0.. a built-in kit bank in list order, 100 the USER bank (index = slot 0..99), 200 a
// built-in channel preset, 300 a library sound (both on channel 1); random marks a kit
// drawn by "Random kit", whose bank and index still name the kit it replaced. The
// fields come back from saved states and undo steps, so they may hold any int: a bank
// or an index that names nothing counts as no source, and no rule here ever indexes
// outside a list.
//
// Pure functions over the lists they are given (the built-in content in the program,
// small fixtures in tests). Message thread in practice.

#include "content/BuiltInContent.h"
#include "content/Kit.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <vector>

namespace presetsource {

inline constexpr int kNone = -1;
inline constexpr int kUserBank = 100;
inline constexpr int kChannelPresetBank = 200;
inline constexpr int kSoundBank = 300;
inline constexpr int kUserSlots = 100;

struct Source {
    int bank = kNone;
    int index = -1;
    bool random = false;
};

// A kit to load: a built-in bank and kit index, or kUserBank and a slot.
struct Target {
    int bank = 0;
    int index = 0;
    bool operator==(const Target&) const = default;
};

// The kit that stepping by delta loads, or nothing. userSlotEmpty tells an empty USER
// slot (0..99). From the USER bank the step skips empty slots (wrapping); it stays on
// the same slot only to throw a random kit away. From a built-in bank it wraps within
// the bank. From no source (and from 200, 300 or an index that names nothing) +1 gives
// the first kit of bank 0 and -1 its last kit.
std::optional<Target> step(const Source& source, int delta, const std::vector<KitBank>& banks,
                           const std::function<bool(int slot)>& userSlotEmpty);

// The source label: "FACTORY · 3 / 200", "USER · 7 / 100", "KICK · 2 / 40" for a
// channel preset or sound by its role; empty for a random kit, no source or anything
// that names nothing.
juce::String title(const Source& source, const std::vector<KitBank>& banks,
                   const std::vector<Sound>& sounds);

// Exact comparison of two kits: every sound value of every channel (echo_bpm aside),
// the velocity curves and the channel names byte for byte; the echo tempo only when
// compareTempo is set; never the kit names.
bool sameKit(const Kit& a, const Kit& b, bool compareTempo);

// What the kit-modified test compares with.
struct References {
    const std::vector<KitBank>& banks;
    const std::vector<ChannelPreset>& channelPresets;
    const std::vector<Sound>& sounds;
    std::function<Kit(int slot)> userKit;  // a USER slot as the bank holds it in memory
    const Kit& loadedKit;                  // the kit right after the last whole-kit load
};

// Whether the current kit differs from its source: never for a random kit; for a bank
// kit or USER slot the whole kit (with the echo tempo); for a channel preset or sound
// channel 1 alone (values, velocity curve, name); else the kit as last loaded.
bool changed(const Kit& current, const Source& source, const References& references);

}  // namespace presetsource
