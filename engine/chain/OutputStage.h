#pragma once
// The engine's mixer: per channel a left and a right gain from level, pan, master
// level and effective mute, glided towards their targets, and the sum of the six
// channel words into seven stereo buses (bus 0 main, 1..6 separate outputs).
//
// Formats: gains are Q15 (0..32767); channel words and bus words are 16.16 (upper
// 16 bits a Q15 sample, lower 16 bits its fraction); the bus words carry a fixed
// make-up gain of 8 and are read by the caller as Q31 samples.
// Runs: mix once per engine frame, tickSmoothers every fourth frame, the setters
// when a setting changes.

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/core/FixedPoint.h"

namespace tavo {

class OutputStage {
public:
    using BusFrame = std::array<std::array<int, 2>, 7>;

    void setLevel(int channel, int level);  // level 0..50
    void setPan(int channel, int pan);      // pan 0..40, 20 the centre
    void setMaster(int master);             // master level 0..127
    void setMuted(int channel, bool muted);

    // Moves each current gain 1/256 of the way (rounded up) towards its target.
    void tickSmoothers();

    // channels[c] is channel c's 16.16 word (a sign-extended 32-bit value); routes[c]
    // is the bus 0..6 that receives channel c (any other value: bus 0). Changes no state.
    void mix(const std::array<int64_t, 6>& channels, const std::array<int, 6>& routes,
             BusFrame& out) const;

    // The same with the routes last given to setRoutes (all bus 0 until then), which
    // keeps the per-frame mix free of the route checks.
    void setRoutes(const std::array<int, 6>& routes);
    void mix(const std::array<int64_t, 6>& channels, BusFrame& out) const;
    // The same with the words as 32-bit values.
    void mix(const std::array<int32_t, 6>& channels, BusFrame& out) const;

    // The gain laws (square laws of the parameter's linear gain).
    static int levelGain(int level);
    static int masterGain(int master);
    static int panLeftGain(int pan);
    static int panRightGain(int pan);

    int master = 32767;
    std::array<int, 6> level{};
    std::array<int, 6> panLeft{};
    std::array<int, 6> panRight{};
    std::array<bool, 6> muted{};
    std::array<int, 6> targetLeft{};
    std::array<int, 6> targetRight{};
    std::array<int, 6> currentLeft{};
    std::array<int, 6> currentRight{};

private:
    void updateTargets(int channel);
    template <typename Word>
    void mixToBuses(const std::array<Word, 6>& channels, const std::array<int, 6>& bus, int oneBus,
                    BusFrame& out) const;

    // The routes of setRoutes held to 0..6, and the bus that all six channels feed
    // (-1 when they feed more than one).
    std::array<int, 6> routedBus{};
    int singleBus = 0;
};

// Inline: the engine calls it every frame.
template <typename Word>
inline void OutputStage::mixToBuses(const std::array<Word, 6>& channels, const std::array<int, 6>& bus,
                                    int oneBus, BusFrame& out) const {
    // The channel values are 16.16 words (the equalisers' outputs, within 32 bits),
    // so each product is one multiply and shift (fx::wordMulQ15). The gains glide
    // within 0..32767, so each channel's term stays below 2^31 in magnitude, six of
    // them times 8 below 2^38: the 40-bit saturations of the sums and of the make-up
    // gain can never act and are left out. A bus that no channel feeds sums to 0,
    // whose word is 0.
    out = {};
    // Usually every channel feeds one bus (the main bus): the sums stay in registers.
    if (oneBus >= 0) {
        int64_t sumLeft = 0;
        int64_t sumRight = 0;
        for (size_t c = 0; c < 6; ++c) {
            const auto x = static_cast<int32_t>(channels[c]);
            sumLeft += fx::wordMulQ15(x, currentLeft[c]);
            sumRight += fx::wordMulQ15(x, currentRight[c]);
        }
        out[static_cast<size_t>(oneBus)][0] = fx::wordFit(sumLeft * 8);
        out[static_cast<size_t>(oneBus)][1] = fx::wordFit(sumRight * 8);
        return;
    }
    int64_t acc[7][2] = {};
    unsigned fed = 0;
    for (size_t c = 0; c < 6; ++c) {
        const auto x = static_cast<int32_t>(channels[c]);
        const auto b = static_cast<size_t>(bus[c]);
        acc[b][0] += fx::wordMulQ15(x, currentLeft[c]);
        acc[b][1] += fx::wordMulQ15(x, currentRight[c]);
        fed |= 1u << b;
    }
    for (size_t b = 0; b < 7; ++b) {
        if ((fed >> b) & 1u) {
            out[b][0] = fx::wordFit(acc[b][0] * 8);
            out[b][1] = fx::wordFit(acc[b][1] * 8);
        }
    }
}

inline void OutputStage::mix(const std::array<int64_t, 6>& channels, BusFrame& out) const {
    mixToBuses(channels, routedBus, singleBus, out);
}

inline void OutputStage::mix(const std::array<int32_t, 6>& channels, BusFrame& out) const {
    mixToBuses(channels, routedBus, singleBus, out);
}

}  // namespace tavo
