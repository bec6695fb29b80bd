#pragma once
// Per-hit random values of the tone models (FM stack, harmonic bank, ring).
//
// next(channel) returns a signed 16-bit value (-32768..32767) from the stream of
// channel 0..5; it runs a few times per hit, never per frame. The engine owns one
// XorShiftRandom and hands it to every tone trigger, so the engine stays
// deterministic: the same hits in the same order draw the same values.

#include <array>
#include <cstdint>

namespace tavo {

class ToneRandom {
public:
    virtual ~ToneRandom() = default;
    // One step of channel's stream; a signed 16-bit value.
    virtual int next(int channel) = 0;
};

// Six fixed-seed xorshift streams (13, 17, 5), one per channel.
class XorShiftRandom final : public ToneRandom {
public:
    static constexpr std::array<uint32_t, 6> kSeeds = {0xB06BD031u, 0x4EA349EAu, 0xECDAC3A3u,
                                                       0x8B123D5Cu, 0x2949B715u, 0xC78130CEu};

    XorShiftRandom() : state(kSeeds) {}

    // A channel outside 0..5 draws from channel 0's stream.
    int next(int channel) override;

    std::array<uint32_t, 6> state;
};

}  // namespace tavo
