#include "ui/UiText.h"

#include "plugin/HostParams.h"
#include "ui/Theme.h"

#include <algorithm>
#include <array>

namespace uitext {

namespace {

constexpr int kNoiseFilterType = 0;
constexpr int kNoiseAtkMode = 4;
constexpr int kNoiseDecayType = 5;
constexpr int kDistType = 9;
constexpr int kToneWave = 16;
constexpr int kTonePunch = 21;
constexpr int kToneDecayType = 22;
constexpr int kClickType = 29;

// A value of a fixed list, or the fallback outside it.
template <size_t N>
juce::String pick(const std::array<const char*, N>& texts, int value,
                  const juce::String& fallback) {
    if (value < 0 || value >= static_cast<int>(N))
        return fallback;
    return texts[static_cast<size_t>(value)];
}

// The click types come in four families of nine.
int clickFamily(int value) {
    return std::clamp(value / 9, 0, 3);
}
int clickNumber(int value) {
    return ((value % 9) + 9) % 9 + 1;
}

// The wave's list entry, or null out of range.
const std::string* waveEntry(int wave) {
    const auto& names = tavo::host::listNames(kToneWave);
    if (wave < 0 || wave >= static_cast<int>(names.size()))
        return nullptr;
    return &names[static_cast<size_t>(wave)];
}

}  // namespace

juce::String waveCode(int wave) {
    const auto* entry = waveEntry(wave);
    if (entry == nullptr)
        return "?";
    return juce::String(entry->substr(0, entry->find(' ')));
}

juce::String waveName(int wave) {
    const auto* entry = waveEntry(wave);
    if (entry == nullptr)
        return {};
    const auto space = entry->find(' ');
    if (space == std::string::npos)
        return {};
    return juce::String(entry->substr(space + 1)).toUpperCase();
}

juce::String shortValue(int param, int value, const juce::String& fallback) {
    switch (param) {
        case kNoiseAtkMode:
            if (value <= 0)
                return "AD";
            if (value <= 3)
                return "LFO " + juce::String(value);
            return "CLAP " + juce::String(value - 3);
        case kTonePunch: {
            static constexpr std::array<const char*, 6> punch{
                "OFF", "LEVEL 1", "LEVEL 2", "LEVEL 3", "OCTAVE UP", "OCTAVE DOWN"};
            return pick(punch, value, fallback);
        }
        case kClickType: {
            static constexpr std::array<const char*, 4> families{"NOISE", "PULSE", "PULSE HP",
                                                                 "CHIRP"};
            return fallback + " " + ui::kDot + " " +
                   families[static_cast<size_t>(clickFamily(value))] + " " +
                   juce::String(clickNumber(value));
        }
        default: return fallback;
    }
}

juce::String fullValue(int param, int value, const juce::String& fallback) {
    switch (param) {
        case kNoiseFilterType: {
            static constexpr std::array<const char*, 7> filters{"Low-pass 12 dB",
                                                                "Low-pass 24 dB",
                                                                "Band-pass 6 dB",
                                                                "Band-pass 12 dB",
                                                                "High-pass 12 dB",
                                                                "High-pass 24 dB",
                                                                "High-pass 24 dB with high cut"};
            return pick(filters, value, fallback);
        }
        case kNoiseAtkMode: {
            static constexpr std::array<const char*, 4> modes{"Attack-decay", "LFO saw down",
                                                              "LFO saw up", "LFO triangle"};
            if (value >= 4)
                return "Clap " + juce::String(value - 3);
            return modes[static_cast<size_t>(std::max(value, 0))];
        }
        case kNoiseDecayType:
        case kToneDecayType: {
            static constexpr std::array<const char*, 3> decays{"Exponential", "Linear", "Gate"};
            return pick(decays, value, fallback);
        }
        case kDistType: {
            static constexpr std::array<const char*, 3> dist{"Drive", "Sample and hold",
                                                             "Ring modulator"};
            return pick(dist, value, fallback);
        }
        case kTonePunch: {
            static constexpr std::array<const char*, 6> punch{
                "Off", "Level 1", "Level 2", "Level 3", "Octave up", "Octave down"};
            return pick(punch, value, fallback);
        }
        case kClickType: {
            static constexpr std::array<const char*, 4> families{"Noise", "Pulse", "Pulse HP",
                                                                 "Chirp"};
            return fallback + " " + families[static_cast<size_t>(clickFamily(value))] + " " +
                   juce::String(clickNumber(value));
        }
        default: return fallback;
    }
}

juce::String noteName(int note) {
    static constexpr std::array<const char*, 12> names{"C",  "C#", "D",  "D#", "E",  "F",
                                                       "F#", "G",  "G#", "A",  "A#", "B"};
    const int n = std::clamp(note, 0, 127);
    return juce::String(names[static_cast<size_t>(n % 12)]) + juce::String(n / 12 - 2);
}

}  // namespace uitext
