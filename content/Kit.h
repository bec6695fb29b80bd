#pragma once
// A kit (the whole sound of the six channels) as a plain value, and the JSON
// objects in which kits and channels travel: the built-in kit banks and channel
// presets, "User Bank.json" and the clipboard text of a copied channel.
//
// Channel object, keys written in this order: "name" (the cleaned channel name,
// left out when empty), one integer per parameter-table row in table order keyed
// by the row's name (echo_bpm is never part of it), "velocity_curve" (0..5).
// Kit object: "name", "echo_tempo" (0..570), "channels" (exactly six channel
// objects, channel 1 first). Readers take the keys in any order, ignore keys they
// do not know and clamp every number to its range.

#include "engine/core/ParamTable.h"

#include <juce_core/juce_core.h>

#include <array>
#include <optional>

struct Kit {
    static constexpr int kNumChannels = 6;
    static constexpr int kMaxVelocityCurve = 5;
    static constexpr int kMaxEchoTempo = 570;   // the range of the echo_bpm row
    static constexpr int kDefaultEchoTempo = 90;
    static constexpr int kMaxChannelNameLength = 16;

    // The name of an empty kit: a fresh processor, an empty USER slot, a kit
    // object without a usable name.
    inline static const juce::String kInitName{"INIT"};

    juce::String name = kInitName;
    std::array<tavo::ChannelParams, kNumChannels> channels{};
    std::array<int, kNumChannels> velocityCurve{};
    std::array<juce::String, kNumChannels> channelNames{};  // cleaned, at most 16 characters
    int echoTempo = kDefaultEchoTempo;

    bool operator==(const Kit&) const = default;

    // The normal form of a channel name: code points below 32 and 127 dropped,
    // trimmed, cut to 16 code points, trimmed at the end again.
    static juce::String cleanChannelName(const juce::String& text);

    // A new channel object. Values are written as given (no clamping); the name
    // is cleaned first and left out when that leaves nothing.
    static juce::var channelToVar(const tavo::ChannelParams& params, int velocityCurve,
                                  const juce::String& name);

    // Reads a channel object; all three outputs are overwritten. Missing keys
    // give the table defaults, curve 0 and the empty name; a value that is not an
    // object reads as such a default channel.
    static void channelFromVar(const juce::var& object, tavo::ChannelParams& params,
                               int& velocityCurve, juce::String& name);

    // A new kit object in the key order "name", "echo_tempo", "channels". The kit
    // name is written as it is.
    static juce::var toVar(const Kit& kit);

    // Reads a kit object; empty unless "channels" is an array of exactly six
    // elements. An empty or missing name gives "INIT"; the name is not cleaned.
    static std::optional<Kit> fromVar(const juce::var& object);
};
