#pragma once
// Reading and writing a host parameter as the integer it stands for, the way the
// kit loads, snapshots and the saved state do it (message thread).

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>

namespace hostvalue {

// The parameter's value mapped back to its range, rounded to the nearest
// integer (ties to even).
inline int current(const juce::RangedAudioParameter& p) {
    return juce::roundToInt(p.convertFrom0to1(p.getValue()));
}

// v limited to the parameter's range, as writing it would limit it.
inline int limited(const juce::RangedAudioParameter& p, int v) {
    const auto& range = p.getNormalisableRange().getRange();
    const int lo = static_cast<int>(std::ceil(range.getStart()));
    const int hi = static_cast<int>(std::floor(range.getEnd()));
    return std::clamp(v, lo, hi);
}

// Writes v (normalised by the parameter, which limits it to the range) and
// notifies the host.
inline void write(juce::RangedAudioParameter& p, int v) {
    p.setValueNotifyingHost(p.convertTo0to1(static_cast<float>(v)));
}

// Writes v only when the value it would become differs from the current one,
// so that the host hears of real changes alone. Returns whether it wrote.
inline bool writeIfChanged(juce::RangedAudioParameter& p, int v) {
    if (limited(p, v) == current(p))
        return false;
    write(p, v);
    return true;
}

// The change report of a bulk load: only the non-parameter state changed.
inline juce::AudioProcessorListener::ChangeDetails nonParameterChange() {
    return juce::AudioProcessorListener::ChangeDetails{}.withNonParameterStateChanged(true);
}

}  // namespace hostvalue
