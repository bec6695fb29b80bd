#pragma once
// The channel clipboard: one channel's sound as one line of JSON text,
//   {"format": "Tavo Vivor channel", "channel": {<channel object>}}
// where the channel object is Kit::channelToVar's ("name" when the channel has one,
// one integer per sound parameter in table order without echo_bpm, then
// "velocity_curve"). Both programs write and read this text, so a channel travels
// between channels, kits and running programs. Message thread only.

#include "engine/core/ParamTable.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace clipboard {

inline constexpr const char* kFormat = "Tavo Vivor channel";

struct Channel {
    tavo::ChannelParams params;
    int velocityCurve = 0;
    juce::String name;
};

// The clipboard text of a channel.
juce::String text(const tavo::ChannelParams& params, int velocityCurve, const juce::String& name);

// The channel a clipboard text holds: only a JSON object whose "format" is exactly
// kFormat and whose "channel" is an object. Missing values take their defaults (curve
// 0, no name), values out of range are clamped. Anything else gives nothing.
std::optional<Channel> parse(const juce::String& text);

// The system clipboard as plain text (or the test hooks of ui::desktopHooks when set).
void write(const juce::String& text);
juce::String read();

}  // namespace clipboard
