/*
 * Answers three questions about where the current kit came from: which kit a step forward or back
 * loads, what label the header shows, and whether the kit has been edited since. The functions
 * keep no state and work only on the lists and callbacks passed in. A source's bank number selects
 * the branch, and its index is range-checked before it picks a list entry, so stale numbers lead
 * to a fallback or an empty result. The edit test builds on sameKit, also when only channel 1
 * counts.
 */
#include "editor/PresetSource.h"

#include "ui/Theme.h"

#include <cstdint>

namespace presetsource {

namespace {

// The tempo is left out of the parameter comparison in sameKit and is judged there through
// echoTempo, when the caller asks for it.
constexpr int kEchoBpm = static_cast<int>(tavo::Param::echo_bpm);

// The sign is tested first, so the cast to unsigned only sees values from 0 up. An empty list has
// no valid index.
bool inRange(int64_t i, size_t size) { return i >= 0 && static_cast<uint64_t>(i) < size; }

// a mod n in 0..n-1 for n > 0, whatever the sign of a.
int64_t wrap(int64_t a, int64_t n) { return ((a % n) + n) % n; }

juce::String counted(const juce::String& name, int64_t position, size_t count) {
    return name + " " + ui::kDot + " " + juce::String(position) + " / " + juce::String(static_cast<int64_t>(count));
}

// The USER slot reached from `from` by `steps` moves (at least one) to the next
// stored slot in direction `sign`; `from` when every slot is empty.
int stepUser(int from, int64_t steps, int sign, const std::function<bool(int)>& empty) {
    // Counted first because the total is the divisor further down; with no stored slot the
    // remainder would divide by zero.
    int stored = 0;
    for (int slot = 0; slot < kUserSlots; ++slot)
        if (!empty(slot)) ++stored;
    if (stored == 0) return from;
    // Looks at up to a full circle of slots, ending on e itself, so a lone stored slot finds
    // itself again. Going up from 98 with only slot 3 stored, it passes 99, 0, 1 and 2 and returns
    // 3.
    auto next = [&](int e) {
        for (int k = 1; k <= kUserSlots; ++k) {
            const int slot = static_cast<int>(wrap(e + static_cast<int64_t>(sign) * k, kUserSlots));
            if (!empty(slot)) return slot;
        }
        return e;
    };
    int e = from;
    // After the first move e stands on a stored slot, and the moves repeat every
    // `stored` steps: a huge delta costs no more than one round.
    e = next(e);
    // The first move is made separately because the starting slot may be empty and so lie outside
    // the cycle. With 3 stored slots, 10 steps leave 9 % 3 = 0 further moves, the same as a single
    // step.
    int64_t rest = (steps - 1) % stored;
    while (rest-- > 0) e = next(e);
    return e;
}

}  // namespace

std::optional<Target> step(const Source& source, int delta, const std::vector<KitBank>& banks,
                           const std::function<bool(int slot)>& userSlotEmpty) {
    if (delta == 0) return std::nullopt;
    const int sign = delta > 0 ? 1 : -1;
    // Widened before the sign is turned, since the lowest int has no positive counterpart in int.
    const int64_t steps = delta > 0 ? static_cast<int64_t>(delta) : -static_cast<int64_t>(delta);

    if (source.bank == kUserBank && inRange(source.index, kUserSlots)) {
        const int e = stepUser(source.index, steps, sign, userSlotEmpty);
        if (e == source.index && !source.random) return std::nullopt;
        // With every slot empty, stepUser returns the starting slot. For a random kit the test
        // above lets that through, so it is stopped here.
        if (userSlotEmpty(e)) return std::nullopt;
        return Target{kUserBank, e};
    }

    if (banks.empty()) return std::nullopt;

    if (inRange(source.bank, banks.size())) {
        const auto& kits = banks[static_cast<size_t>(source.bank)].kits;
        if (inRange(source.index, kits.size())) {
            const auto n = static_cast<int64_t>(kits.size());
            // The sum is made in 64 bits so that a large delta cannot overflow. With 200 kits,
            // index 199 plus 1 wraps to 0, and index 0 minus 1 wraps to 199.
            return Target{source.bank, static_cast<int>(wrap(source.index + static_cast<int64_t>(delta), n))};
        }
    }

    // No source, a channel preset or sound, or a bank or index that names nothing.
    const auto& first = banks.front().kits;
    if (first.empty()) return std::nullopt;
    // Only the direction counts here: a delta of 5 gives the first kit, just as 1 does.
    return Target{0, delta > 0 ? 0 : static_cast<int>(first.size()) - 1};
}

juce::String title(const Source& source, const std::vector<KitBank>& banks,
                   const std::vector<Sound>& sounds) {
    if (source.random || source.bank < 0) return {};

    if (inRange(source.bank, banks.size())) {
        const auto& bank = banks[static_cast<size_t>(source.bank)];
        if (!inRange(source.index, bank.kits.size())) return {};
        return counted(bank.name, static_cast<int64_t>(source.index) + 1, bank.kits.size());
    }

    if (source.bank == kUserBank) {
        if (!inRange(source.index, kUserSlots)) return {};
        return counted("USER", static_cast<int64_t>(source.index) + 1, kUserSlots);
    }

    const Sound* sound = nullptr;
    if (source.bank == kSoundBank && inRange(source.index, sounds.size()))
        sound = &sounds[static_cast<size_t>(source.index)];
    // Channel presets are found through the sound that carries their index, as the label needs its
    // role. Should several sounds carry it, the last one wins.
    if (source.bank == kChannelPresetBank && source.index >= 0)
        for (const auto& s : sounds)
            if (s.presetIndex == source.index) sound = &s;
    if (sound == nullptr) return {};

    // Position and total count only sounds of the same role. In a list of KICK, SNARE, KICK the
    // third sound is 2 / 2. The sound is recognised by address, which works because the pointer
    // refers into this same list.
    int64_t position = 0;
    size_t count = 0;
    for (const auto& s : sounds) {
        if (s.role != sound->role) continue;
        ++count;
        if (&s == sound) position = static_cast<int64_t>(count);
    }
    return counted(sound->role, position, count);
}

bool sameKit(const Kit& a, const Kit& b, bool compareTempo) {
    for (size_t c = 0; c < static_cast<size_t>(Kit::kNumChannels); ++c) {
        for (int p = 0; p < tavo::kNumParams; ++p)
            if (p != kEchoBpm && a.channels[c][p] != b.channels[c][p]) return false;
        if (a.velocityCurve[c] != b.velocityCurve[c]) return false;
        // Equal code points are equal UTF-8 bytes: case and spaces count.
        if (a.channelNames[c] != b.channelNames[c]) return false;
    }
    return !compareTempo || a.echoTempo == b.echoTempo;
}

bool changed(const Kit& current, const Source& source, const References& references) {
    if (source.random) return false;

    // Channel 1 against a channel preset or sound; the other channels and the tempo
    // do not count.
    auto channelDiffers = [&current](const tavo::ChannelParams& params, int curve, const juce::String& name) {
        // Starts from the current kit and replaces channel 1 alone, so the other channels match by
        // construction and sameKit can only find a difference in channel 1.
        Kit copy = current;
        copy.channels[0] = params;
        copy.velocityCurve[0] = curve;
        copy.channelNames[0] = name;
        return !sameKit(current, copy, false);
    };

    // An index outside the bank's kits does not return here; it falls through to the comparison at
    // the end.
    if (inRange(source.bank, references.banks.size())) {
        const auto& kits = references.banks[static_cast<size_t>(source.bank)].kits;
        if (inRange(source.index, kits.size()))
            return !sameKit(current, kits[static_cast<size_t>(source.index)].kit, true);
    } else if (source.bank == kUserBank && inRange(source.index, kUserSlots) && references.userKit) {
        return !sameKit(current, references.userKit(source.index), true);
    } else if (source.bank == kChannelPresetBank && inRange(source.index, references.channelPresets.size())) {
        const auto& preset = references.channelPresets[static_cast<size_t>(source.index)];
        return channelDiffers(preset.params, preset.velocityCurve, preset.channelName);
    } else if (source.bank == kSoundBank && inRange(source.index, references.sounds.size())) {
        const auto& sound = references.sounds[static_cast<size_t>(source.index)];
        return channelDiffers(sound.params, sound.velocityCurve, sound.channelName);
    }
    // Reached with no source, with a bank or index that names nothing, and for a USER slot when no
    // userKit function is given.
    return !sameKit(current, references.loadedKit, true);
}

}  // namespace presetsource
