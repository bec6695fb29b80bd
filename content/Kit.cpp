/*
 * Converts kits and single channels between plain values and juce::var objects. The channel writer
 * and reader walk one shared key list derived from the parameter table, so both follow the table's
 * rows without changes here; the kit functions call them once per channel. Reading clamps numbers
 * and fills gaps with defaults, whereas writing passes numbers through unchanged.
 */
#include "content/Kit.h"

#include "content/SafeJson.h"

namespace {

// This and the next three functions create their Identifier once, at the first call, instead of at
// each property access.
const juce::Identifier& nameKey() {
    static const juce::Identifier id{"name"};
    return id;
}
const juce::Identifier& velocityCurveKey() {
    static const juce::Identifier id{"velocity_curve"};
    return id;
}
const juce::Identifier& echoTempoKey() {
    static const juce::Identifier id{"echo_tempo"};
    return id;
}
const juce::Identifier& channelsKey() {
    static const juce::Identifier id{"channels"};
    return id;
}

// The parameter keys of a channel object, in table order, echo_bpm left out.
struct ParamKey {
    tavo::Param param;
    juce::Identifier key;
    int max;
};

// Names and maxima are copied from the table at the first call and kept until the process ends.
const std::vector<ParamKey>& paramKeys() {
    static const std::vector<ParamKey> keys = [] {
        std::vector<ParamKey> list;
        for (int i = 0; i < tavo::kNumParams; ++i) {
            const auto& row = tavo::paramTable()[i];
            // The echo tempo belongs to the whole kit and travels as "echo_tempo" in the kit
            // object.
            if (row.id == tavo::Param::echo_bpm)
                continue;
            list.push_back({row.id, juce::Identifier(juce::String(row.name.data(), row.name.size())),
                            row.max});
        }
        return list;
    }();
    return keys;
}

}  // namespace

juce::String Kit::cleanChannelName(const juce::String& text) {
    juce::String kept;
    kept.preallocateBytes(text.getNumBytesAsUTF8());
    // Steps by code point, not by byte, so a multi-byte character is kept or dropped whole.
    for (auto p = text.getCharPointer(); !p.isEmpty();) {
        const auto c = p.getAndAdvance();
        if (c >= 32 && c != 127)
            kept += juce::String::charToString(c);
    }
    // The first trim keeps leading spaces from using up the 16 places. The cut can leave a space
    // at the end: 15 letters, a space and more text are cut to 16 and end as the 15 letters.
    return kept.trim().substring(0, kMaxChannelNameLength).trimEnd();
}

juce::var Kit::channelToVar(const tavo::ChannelParams& params, int velocityCurve,
                            const juce::String& name) {
    auto* object = new juce::DynamicObject();
    // The var takes a reference to the counted object at once and owns it; the raw pointer is
    // valid as long as result lives.
    juce::var result(object);
    const auto cleaned = cleanChannelName(name);
    if (cleaned.isNotEmpty())
        object->setProperty(nameKey(), cleaned);
    for (const auto& k : paramKeys())
        object->setProperty(k.key, static_cast<int>(params[k.param]));
    object->setProperty(velocityCurveKey(), velocityCurve);
    return result;
}

void Kit::channelFromVar(const juce::var& object, tavo::ChannelParams& params, int& velocityCurve,
                         juce::String& name) {
    // Resetting first means the early return below still leaves a complete default channel, with
    // nothing left over from the caller's old values.
    params = tavo::ChannelParams();
    velocityCurve = 0;
    name = {};
    const auto* dynamic = object.getDynamicObject();
    if (dynamic == nullptr)
        return;
    name = cleanChannelName(safejson::toText(dynamic->getProperty(nameKey())));
    // A missing key keeps the table default, which need not be 0. The parameter echo_bpm has no
    // key here and so stays at its default.
    for (const auto& k : paramKeys())
        if (dynamic->hasProperty(k.key))
            params[k.param] = safejson::toIntClamped(dynamic->getProperty(k.key), 0, k.max);
    velocityCurve = safejson::toIntClamped(dynamic->getProperty(velocityCurveKey()), 0, kMaxVelocityCurve);
}

juce::var Kit::toVar(const Kit& kit) {
    auto* object = new juce::DynamicObject();
    juce::var result(object);
    object->setProperty(nameKey(), kit.name);
    object->setProperty(echoTempoKey(), kit.echoTempo);
    juce::Array<juce::var> channels;
    for (int i = 0; i < kNumChannels; ++i)
        channels.add(channelToVar(kit.channels[static_cast<size_t>(i)],
                                  kit.velocityCurve[static_cast<size_t>(i)],
                                  kit.channelNames[static_cast<size_t>(i)]));
    object->setProperty(channelsKey(), channels);
    return result;
}

std::optional<Kit> Kit::fromVar(const juce::var& object) {
    const auto* dynamic = object.getDynamicObject();
    if (dynamic == nullptr)
        return std::nullopt;
    const auto* channels = dynamic->getProperty(channelsKey()).getArray();
    // The exact count also protects the loop below, which reads six elements without a further
    // check.
    if (channels == nullptr || channels->size() != kNumChannels)
        return std::nullopt;

    Kit kit;
    kit.name = safejson::toText(dynamic->getProperty(nameKey()));
    if (kit.name.isEmpty())
        kit.name = kInitName;
    // Without the key the tempo stays 90; a stored 0 is kept, and 600 becomes 570.
    if (dynamic->hasProperty(echoTempoKey()))
        kit.echoTempo = safejson::toIntClamped(dynamic->getProperty(echoTempoKey()), 0, kMaxEchoTempo);
    // An element that is not an object does not reject the kit; that channel gets the defaults.
    for (int i = 0; i < kNumChannels; ++i) {
        const auto c = static_cast<size_t>(i);
        channelFromVar(channels->getReference(i), kit.channels[c], kit.velocityCurve[c],
                       kit.channelNames[c]);
    }
    return kit;
}
