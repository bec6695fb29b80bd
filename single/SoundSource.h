#pragma once

// Where Tavo Vivor Single's one channel got its sound from, and the rules built on
// it: stepping through the sound library within the current sound's role, the name
// the header shows for the source, and whether channel 1 was changed since.
//
// A source is the processor's (presetBank, presetIndex, presetRandom) as in the
// six-channel program; the single edition writes -1 (none), 200 (a built-in channel
// preset, index = preset) and 300 (a library sound, index = position in the
// library). Restored states may bring any other pair: a code or index that names
// nothing counts as no source, and nothing here ever indexes outside a list.
//
// Pure functions over the lists they are given (the built-in content in the
// program, small fixtures in tests). Message thread in practice.

#include "content/BuiltInContent.h"
#include "content/Kit.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace soundsource {

inline constexpr int kNone = -1;
inline constexpr int kChannelPresetBank = 200;
inline constexpr int kSoundBank = 300;

struct Source {
    int bank = kNone;
    int index = -1;
    bool random = false;
    bool operator==(const Source&) const = default;
};

// The source a sound loaded from the library records: 200 and its preset index when
// it was made from a channel preset, else 300 and its library index when it has one,
// else none. Never random.
Source ofLoadedSound(const Sound& sound, int libraryIndex);

// The library position of the current sound, -1 when the source names none: code
// 300 with an index in range, or the first sound made from the channel preset of
// code 200.
int currentSound(const Source& source, const std::vector<Sound>& sounds);

// The library position that stepping by delta loads, nothing for delta 0 or an
// empty library. From a current sound it walks through the sounds of the same role
// in library order, wrapping (a role of one sound stays on it); from no source, or
// from a sound with an empty role, through the whole library, the first step
// landing on the first (delta > 0) or the last sound (delta < 0).
std::optional<int> step(const Source& source, int delta, const std::vector<Sound>& sounds);

// The name shown for the channel's source: the kit name for a random kit, the
// channel preset's name (200), the sound's display name (300, Sound::displayName),
// else the kit name.
juce::String name(const Source& source, const juce::String& kitName, const std::vector<ChannelPreset>& presets,
                  const std::vector<Sound>& sounds);

// Exact comparison of channel 1 of two kits: every sound value (echo_bpm aside),
// the velocity curve and the name byte for byte; the echo tempo only when
// compareTempo is set. Kit names and channels 2 to 6 never count.
bool sameKit(const Kit& a, const Kit& b, bool compareTempo);

// What the changed test compares with.
struct References {
    const std::vector<KitBank>& banks;
    const std::vector<ChannelPreset>& presets;
    const std::vector<Sound>& sounds;
    const Kit& loadedKit;  // the kit right after the last load that remembered it
};

// Whether channel 1 differs from its source: never for a random kit; against a
// built-in bank kit (with the tempo), a channel preset or a library sound (channel 1
// alone, without the tempo), else against the kit as last loaded (with the tempo).
bool changed(const Kit& current, const Source& source, const References& references);

}  // namespace soundsource
