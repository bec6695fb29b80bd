#pragma once
// White noise for the six noise voices and clicks: seven 32-bit linear congruential
// generators, one shared stream and one independent stream per channel.
//
// Formats: word() gives a signed 16-bit sample (full-scale Q15 noise).
// Runs once per engine frame (step), then one word per channel.

#include <array>
#include <cstddef>
#include <cstdint>

namespace tavo {

class NoiseSource {
public:
    NoiseSource();

    // Advances all seven states: s = s x 196314165 + 907633515 modulo 2^32.
    void step();

    // The noise sample of channel 0..5. Independent: the channel's own stream's upper
    // half. Shared: the shared stream's upper half for even channels, the upper half
    // XOR the lower half for odd channels.
    int word(int channel, bool independent) const;

    // The same with the independent streams left behind: only the shared stream is
    // advanced, and the steps the others miss are counted. While the words come from
    // the shared stream alone, that is all they need; catchUp advances the others by
    // the missed steps at once, to the states step would have given them.
    void stepShared();
    void catchUp();
    // Independent-stream steps still missing (0 when s[1..6] are up to date).
    uint64_t behind = 0;

    // s[0] is the shared stream, s[1..6] the independent streams of channels 0..5.
    std::array<uint32_t, 7> s;
};

inline void NoiseSource::stepShared() {
    s[0] = s[0] * 196314165u + 907633515u;
    ++behind;
}

// Inline: once per frame.
inline void NoiseSource::step() {
    for (auto& v : s) v = v * 196314165u + 907633515u;
}

inline int NoiseSource::word(int channel, bool independent) const {
    if (independent) return static_cast<int32_t>(s[static_cast<size_t>(channel) + 1]) >> 16;
    const uint32_t shared = s[0];
    // Odd channels XOR in the lower half: the mask is all ones for them, zero for even.
    const uint32_t odd = 0u - (static_cast<uint32_t>(channel) & 1u);
    return static_cast<int32_t>(shared ^ ((shared << 16) & odd)) >> 16;
}

}  // namespace tavo
