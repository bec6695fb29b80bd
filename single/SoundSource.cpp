/*
 * Works out where the single channel's sound came from, which library sound a step leads to, what
 * name to show and whether the sound was changed. ofLoadedSound makes the source pair,
 * currentSound turns it back into a library position, and step starts its walk from there. changed
 * picks the reference that the source names and leaves the comparison to sameKit. No state is kept
 * here, and indexes from a source are range-checked before use.
 */
#include "single/SoundSource.h"

#include "plugin/PluginProcessor.h"

#include <cstdint>

namespace soundsource {

// The header repeats these codes so that it need not include the processor; this stops the build
// if they drift apart.
static_assert(kNone == PluginProcessor::kPresetNone && kChannelPresetBank == PluginProcessor::kPresetChannelPreset &&
                  kSoundBank == PluginProcessor::kPresetSound,
              "the source codes are the processor's");

namespace {

constexpr int kEchoBpm = static_cast<int>(tavo::Param::echo_bpm);

bool inRange(int64_t i, size_t size) { return i >= 0 && static_cast<uint64_t>(i) < size; }

// a mod n in 0..n-1 for n > 0, whatever the sign of a.
int64_t wrap(int64_t a, int64_t n) { return ((a % n) + n) % n; }

// Channel 1 of current with the given sound put in its place, against current.
bool channelDiffers(const Kit& current, const tavo::ChannelParams& params, int curve, const juce::String& name) {
    // Works on a copy, so everything but the three replaced fields is equal by construction and
    // sameKit's rules apply unchanged.
    Kit source = current;
    source.channels[0] = params;
    source.velocityCurve[0] = curve;
    source.channelNames[0] = name;
    return !sameKit(current, source, false);
}

}  // namespace

Source ofLoadedSound(const Sound& sound, int libraryIndex) {
    // The preset index wins over the library index, even when both are present.
    if (sound.presetIndex >= 0) return {kChannelPresetBank, sound.presetIndex, false};
    if (libraryIndex >= 0) return {kSoundBank, libraryIndex, false};
    return {};
}

int currentSound(const Source& source, const std::vector<Sound>& sounds) {
    if (source.bank == kSoundBank) return inRange(source.index, sounds.size()) ? source.index : -1;
    if (source.bank == kChannelPresetBank && source.index >= 0)
        for (size_t i = 0; i < sounds.size(); ++i)
            if (sounds[i].presetIndex == source.index) return static_cast<int>(i);
    return -1;
}

std::optional<int> step(const Source& source, int delta, const std::vector<Sound>& sounds) {
    if (delta == 0 || sounds.empty()) return std::nullopt;
    const auto n = static_cast<int64_t>(sounds.size());
    const int64_t sign = delta > 0 ? 1 : -1;
    // Widened before the sign is changed, since the lowest int has no positive counterpart in an
    // int.
    const int64_t steps = delta > 0 ? static_cast<int64_t>(delta) : -static_cast<int64_t>(delta);

    const int e = currentSound(source, sounds);
    juce::String role;
    int64_t d = 0;
    if (e >= 0) {
        role = sounds[static_cast<size_t>(e)].role;
        d = e;
    } else {
        // Starts just outside the list: with 5 sounds, +1 goes from 4 to 0, and -1 goes from 0 to
        // 4.
        d = delta > 0 ? n - 1 : 0;
    }

    auto matches = [&](int64_t i) { return role.isEmpty() || sounds[static_cast<size_t>(i)].role == role; };
    // The sounds a step can land on repeat after one round of them, so a huge
    // delta costs no more than that round.
    int64_t members = 0;
    for (int64_t i = 0; i < n; ++i)
        if (matches(i)) ++members;
    // Keeps the remainder in 1..members: with 3 members, 7 steps become 1 and 3 stay 3. The
    // current sound matches its own role, so members is at least 1 here.
    int64_t rest = members > 0 ? (steps - 1) % members + 1 : 1;
    while (rest-- > 0) {
        const int64_t h = d;
        // k runs up to n, which leads back to h itself, so a role with a single sound ends where
        // it began.
        for (int64_t k = 1; k <= n; ++k) {
            d = wrap(h + sign * k, n);
            if (matches(d)) break;
        }
    }
    return static_cast<int>(d);
}

juce::String name(const Source& source, const juce::String& kitName, const std::vector<ChannelPreset>& presets,
                  const std::vector<Sound>& sounds) {
    // Tested first, so a random kit shows its own name whatever bank and index say.
    if (source.random) return kitName;
    if (source.bank == kChannelPresetBank && inRange(source.index, presets.size()))
        return presets[static_cast<size_t>(source.index)].name;
    if (source.bank == kSoundBank && inRange(source.index, sounds.size()))
        return sounds[static_cast<size_t>(source.index)].displayName();
    return kitName;
}

bool sameKit(const Kit& a, const Kit& b, bool compareTempo) {
    // The tempo parameter is skipped here because the kit's echoTempo is compared below, and only
    // on request.
    for (int p = 0; p < tavo::kNumParams; ++p)
        if (p != kEchoBpm && a.channels[0][p] != b.channels[0][p]) return false;
    if (a.velocityCurve[0] != b.velocityCurve[0]) return false;
    // Equal code points are equal UTF-8 bytes: case and spaces count.
    if (a.channelNames[0] != b.channelNames[0]) return false;
    return !compareTempo || a.echoTempo == b.echoTempo;
}

bool changed(const Kit& current, const Source& source, const References& references) {
    if (source.random) return false;
    if (inRange(source.bank, references.banks.size())) {
        const auto& kits = references.banks[static_cast<size_t>(source.bank)].kits;
        // A valid bank with an index outside its kits skips the other branches and ends at the
        // comparison with loadedKit.
        if (inRange(source.index, kits.size()))
            return !sameKit(current, kits[static_cast<size_t>(source.index)].kit, true);
    } else if (source.bank == kChannelPresetBank && inRange(source.index, references.presets.size())) {
        const auto& preset = references.presets[static_cast<size_t>(source.index)];
        return channelDiffers(current, preset.params, preset.velocityCurve, preset.channelName);
    } else if (source.bank == kSoundBank && inRange(source.index, references.sounds.size())) {
        const auto& sound = references.sounds[static_cast<size_t>(source.index)];
        return channelDiffers(current, sound.params, sound.velocityCurve, sound.channelName);
    }
    // Reached when the source names nothing in the lists, such as bank -1 or a stale index; the
    // kit as last loaded is then the reference.
    return !sameKit(current, references.loadedKit, true);
}

}  // namespace soundsource
