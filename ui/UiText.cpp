/*
 * Turns a parameter number and value into display text by switching on the parameter and looking
 * the value up in a constant table or composing it from arithmetic. A parameter without a case
 * gets the caller's fallback back unchanged, as does a value outside a table read through pick.
 * The wave functions instead split an entry of the host's list at its first space, so they depend
 * on that list's layout of code, space, name. Nothing is stored between calls.
 */
#include "ui/UiText.h"

#include "engine/core/ParamTable.h"
#include "plugin/HostParams.h"
#include "ui/Theme.h"

#include <algorithm>
#include <array>

namespace uitext {

namespace {

using tavo::Param;

// The spelled-out texts of the lists whose compact form is the same in capitals.
constexpr std::array<const char*, 6> kPunch{"Off",     "Level 1",   "Level 2",
                                            "Level 3", "Octave up", "Octave down"};
constexpr std::array<const char*, 4> kClickFamilies{"Noise", "Pulse", "Pulse HP", "Chirp"};

// A value of a fixed list (in capitals when asked), or the fallback outside it.
template <size_t N>
juce::String pick(const std::array<const char*, N>& texts, int value,
                  const juce::String& fallback, bool capitals = false) {
    // The range test must precede the cast, since a negative value turned into size_t would index
    // far past the table.
    if (value < 0 || value >= static_cast<int>(N))
        return fallback;
    const juce::String text(texts[static_cast<size_t>(value)]);
    return capitals ? text.toUpperCase() : text;
}

// The click types come in four families of nine: the family and the number in it,
// e.g. "Pulse 4".
juce::String clickFamilyAndNumber(int value) {
    // Value 12 gives family 12 / 9 = 1 and number 12 % 9 + 1 = 4, so "Pulse 4". The clamp keeps
    // the table index valid, and adding 9 before the second modulo keeps the number in 1 to 9 for
    // negative values too: -1 gives "Noise 9".
    const int family = std::clamp(value / 9, 0, 3);
    const int number = ((value % 9) + 9) % 9 + 1;
    return juce::String(kClickFamilies[static_cast<size_t>(family)]) + " " + juce::String(number);
}

// The wave's list entry, or null out of range.
const std::string* waveEntry(int wave) {
    const auto& names = tavo::host::listNames(static_cast<int>(Param::tone_wave));
    if (wave < 0 || wave >= static_cast<int>(names.size()))
        return nullptr;
    return &names[static_cast<size_t>(wave)];
}

}  // namespace

juce::String waveCode(int wave) {
    const auto* entry = waveEntry(wave);
    if (entry == nullptr)
        return "?";
    // An entry without a space comes back whole, because find then returns npos and substr takes
    // everything.
    return juce::String(entry->substr(0, entry->find(' ')));
}

juce::String waveName(int wave) {
    const auto* entry = waveEntry(wave);
    if (entry == nullptr)
        return {};
    const auto space = entry->find(' ');
    // Without this test npos + 1 would wrap to 0 and the whole entry, code included, would pass
    // for the name.
    if (space == std::string::npos)
        return {};
    return juce::String(entry->substr(space + 1)).toUpperCase();
}

juce::String shortValue(int param, int value, const juce::String& fallback) {
    switch (static_cast<Param>(param)) {
        case Param::noise_atk_mode:
            // Fallback is not used here: negative values read as "AD", and 4 and above count claps
            // from 1, so 5 gives "CLAP 2".
            if (value <= 0)
                return "AD";
            if (value <= 3)
                return "LFO " + juce::String(value);
            return "CLAP " + juce::String(value - 3);
        case Param::tone_punch: return pick(kPunch, value, fallback, true);
        case Param::click_type:
            return fallback + " " + ui::kDot + " " + clickFamilyAndNumber(value).toUpperCase();
        default: return fallback;
    }
}

juce::String fullValue(int param, int value, const juce::String& fallback) {
    switch (static_cast<Param>(param)) {
        case Param::noise_filter_type: {
            static constexpr std::array<const char*, 7> filters{"Low-pass 12 dB",
                                                                "Low-pass 24 dB",
                                                                "Band-pass 6 dB",
                                                                "Band-pass 12 dB",
                                                                "High-pass 12 dB",
                                                                "High-pass 24 dB",
                                                                "High-pass 24 dB with high cut"};
            return pick(filters, value, fallback);
        }
        case Param::noise_atk_mode: {
            static constexpr std::array<const char*, 4> modes{"Attack-decay", "LFO saw down",
                                                              "LFO saw up", "LFO triangle"};
            // Claps leave first, which caps the index below at 3, and max lifts negative values to
            // 0. Both ends are therefore covered without pick.
            if (value >= 4)
                return "Clap " + juce::String(value - 3);
            return modes[static_cast<size_t>(std::max(value, 0))];
        }
        case Param::noise_decay_type:
        case Param::tone_decay_type: {
            static constexpr std::array<const char*, 3> decays{"Exponential", "Linear", "Gate"};
            return pick(decays, value, fallback);
        }
        case Param::dist_type: {
            static constexpr std::array<const char*, 3> dist{"Drive", "Sample and hold",
                                                             "Ring modulator"};
            return pick(dist, value, fallback);
        }
        case Param::tone_punch: return pick(kPunch, value, fallback);
        case Param::click_type: return fallback + " " + clickFamilyAndNumber(value);
        default: return fallback;
    }
}

juce::String noteName(int note) {
    static constexpr std::array<const char*, 12> names{"C",  "C#", "D",  "D#", "E",  "F",
                                                       "F#", "G",  "G#", "A",  "A#", "B"};
    const int n = std::clamp(note, 0, 127);
    // Note 61 gives 61 % 12 = 1 and 61 / 12 - 2 = 3, so "C#3"; the top note 127 is "G8". Clamping
    // first keeps the modulo from going negative.
    return juce::String(names[static_cast<size_t>(n % 12)]) + juce::String(n / 12 - 2);
}

}  // namespace uitext
