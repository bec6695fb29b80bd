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

#include "engine/FixedPoint.h"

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

    // routes[c] is the bus 0..6 that receives channel c. Changes no state.
    void mix(const std::array<int64_t, 6>& channels, const std::array<int, 6>& routes,
             BusFrame& out) const;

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
};

// Inline: the engine calls it every frame.
inline void OutputStage::mix(const std::array<int64_t, 6>& channels, const std::array<int, 6>& routes,
                      BusFrame& out) const {
    // The gains glide within 0..32767, so each channel's term stays below
    // 2^31 + 2^16 in magnitude, six of them times 8 below 2^38: the 40-bit
    // saturations of the sums and of the make-up gain can never act and are left out.
    int64_t acc[7][2] = {};
    for (size_t c = 0; c < 6; ++c) {
        const int b = (routes[c] >= 0 && routes[c] <= 6) ? routes[c] : 0;
        acc[b][0] += fx::wmulQ15(channels[c], currentLeft[c]);
        acc[b][1] += fx::wmulQ15(channels[c], currentRight[c]);
    }
    for (size_t b = 0; b < 7; ++b) {
        for (size_t side = 0; side < 2; ++side) out[b][side] = fx::word(acc[b][side] * 8);
    }
}

}  // namespace tavo
