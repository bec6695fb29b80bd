#pragma once
// A random channel drawn from the factory sounds: the channel's parameters fall
// into seven sections (tone, mix, noise, click, distortion, EQ, echo), and each
// section is copied whole from one channel picked at random from the pool of
// factory channels (every channel of every kit of the built-in bank "FACTORY";
// only when that gives none, every channel of every built-in bank). Level, pan,
// mute group and echo_bpm belong to no section and keep the channel's values.
// Message thread in practice; calls that share one generator must not overlap.

#include "content/BuiltInContent.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace randomizer {

// The new channel values. Makes one draw below the pool size per section, in
// section order (seven draws), with `random`; with an empty pool it returns
// `current` unchanged and draws nothing. Velocity curve and name are the
// caller's.
tavo::ChannelParams channel(const tavo::ChannelParams& current, juce::Random& random);

// The same over any pool.
tavo::ChannelParams channel(const tavo::ChannelParams& current, juce::Random& random,
                            const std::vector<const tavo::ChannelParams*>& pool);

// The pool of a list of banks: the channels of the banks named exactly "FACTORY"
// in bank, kit and channel order, or of all banks if that gives none. The
// pointers point into `banks`.
std::vector<const tavo::ChannelParams*> poolOf(const std::vector<KitBank>& banks);

// The seven sections, in draw order.
const std::vector<std::vector<tavo::Param>>& sections();

}  // namespace randomizer
