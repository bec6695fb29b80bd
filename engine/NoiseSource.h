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

    // s[0] is the shared stream, s[1..6] the independent streams of channels 0..5.
    std::array<uint32_t, 7> s;
};

}  // namespace tavo
