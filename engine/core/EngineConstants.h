#pragma once
// The numbers the whole engine shares, named once: its frame rate, the rate of its
// two-frame ticks, the length of a timed wave switch, the velocity at which a hit
// chokes its mute group, and the echo_feedback value where the decaying echo
// series ends and the fixed repeats begin.

#include <cstdint>

namespace tavo {

// The engine clock, 78 MHz, divided by 2048 gives one engine frame.
inline constexpr int64_t kEngineClock = 78'000'000;
inline constexpr int kEngineClockDivider = 2048;
// Engine frames per second: 78,000,000 / 2048 = 38,085.9375, exact in a double.
inline constexpr double kEngineRate = 38085.9375;
static_assert(kEngineRate * kEngineClockDivider == static_cast<double>(kEngineClock));
// Two-frame ticks per second (tick group F2: envelope steps, LFOs, click phases).
inline constexpr double kTickRate = kEngineRate / 2.0;  // 19,042.96875

// Frames a timed wave switch takes when tone_wave changes while a channel runs.
inline constexpr int kWaveSwitchFrames = 1016;

// A hit with at least this velocity (MIDI 1..127) chokes the other channels of
// its mute group.
inline constexpr int kChokeVelocity = 17;

// echo_feedback 0..kEchoSeriesMaxFeedback: a decaying series of echoes; above
// it (up to 29) a fixed number of repeats at one level.
inline constexpr int kEchoSeriesMaxFeedback = 20;

}  // namespace tavo
