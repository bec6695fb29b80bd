// The host parameters (215, or 37 in the single edition): ids, names, ranges and the text conversions that
// show and read values the way the interface does.

#include "plugin/PluginProcessor.h"

#include <cstdlib>
#include <string>
#include <utility>

namespace {

// The host's short name: a host that has no room for "1 Tone Pitch" gets "PITCH".
juce::String fittedName(const juce::String& name, const juce::String& shortName, int maximumLength) {
    const juce::String full = name.substring(0, 1024);
    if (full.length() > maximumLength) return shortName.substring(0, juce::jmax(0, maximumLength));
    return full;
}

// A host parameter (Base: juce::AudioParameterInt or juce::AudioParameterChoice,
// built from the arguments after the short name) that gives its short name to a
// host without room for the full one.
template <typename Base>
class ShortNamed : public Base {
public:
    template <typename... BaseArgs>
    explicit ShortNamed(juce::String shortLabel, BaseArgs&&... args)
        : Base(std::forward<BaseArgs>(args)...), shortName(std::move(shortLabel)) {}
    ~ShortNamed() override = default;

    juce::String getName(int maximumStringLength) const override {
        return fittedName(this->name, shortName, maximumStringLength);
    }

private:
    juce::String shortName;
};

using IntParam = ShortNamed<juce::AudioParameterInt>;
using ChoiceParam = ShortNamed<juce::AudioParameterChoice>;

juce::String toJuce(std::string_view s) {
    return juce::String::fromUTF8(s.data(), static_cast<int>(s.size()));
}

int roundedRaw(const std::atomic<float>* raw) {
    return raw == nullptr ? 0 : juce::roundToInt(raw->load(std::memory_order_relaxed));
}

tavo::host::DisplayContext contextOf(const PluginProcessor& p, int channel) {
    if (channel < 0 || channel >= PluginProcessor::kChannels) return {};
    const auto& s = p.displaySources[static_cast<size_t>(channel)];
    return {roundedRaw(s.filterType), roundedRaw(s.noiseEnvMode), roundedRaw(s.distType)};
}

// Text without "+" and ASCII whitespace, ASCII letters lower-cased: "+3 dB" and
// "3db" compare equal.
std::string normalised(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        if (c == '+' || c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r')
            continue;
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        out.push_back(c);
    }
    return out;
}

// The value whose text the given text names: the whole text first, then its
// first word, then the text read as a number clamped to the range.
int valueFromText(int index, int max, const tavo::host::DisplayContext& ctx, const std::string& text) {
    const std::string wanted = normalised(text);
    for (int v = 0; v <= max; ++v)
        if (normalised(tavo::host::displayText(index, v, ctx)) == wanted) return v;
    for (int v = 0; v <= max; ++v) {
        const std::string shown = tavo::host::displayText(index, v, ctx);
        if (normalised(shown.substr(0, shown.find(' '))) == wanted) return v;
    }
    const char* begin = text.c_str();
    char* end = nullptr;
    const long n = std::strtol(begin, &end, 10);
    if (end == begin) return 0;
    return static_cast<int>(juce::jlimit<long>(0, max, n));
}

std::unique_ptr<juce::RangedAudioParameter> makeParameter(PluginProcessor* processor, int channel,
                                                          const tavo::host::ParamDef& def) {
    const juce::ParameterID id{PluginProcessor::paramId(channel, def), 1};
    const juce::String name = channel < 0 || tavo::kSingleEdition
                                  ? toJuce(def.name)
                                  : juce::String(channel + 1) + " " + toJuce(def.name);
    const juce::String shortName = toJuce(def.shortName);
    if (def.choice) {
        juce::StringArray choices;
        for (const auto& text : tavo::host::listNames(def.index)) choices.add(toJuce(text));
        return std::make_unique<ChoiceParam>(shortName, id, name, choices, def.def);
    }
    const int index = def.index;
    const int max = def.max;
    auto attributes =
        juce::AudioParameterIntAttributes()
            .withStringFromValueFunction([processor, index, channel](int value, int) {
                return toJuce(tavo::host::displayText(index, value, contextOf(*processor, channel)));
            })
            .withValueFromStringFunction([processor, index, channel, max](const juce::String& text) {
                return valueFromText(index, max, contextOf(*processor, channel), text.toStdString());
            });
    return std::make_unique<IntParam>(shortName, id, name, 0, def.max, def.def, attributes);
}

}  // namespace

juce::String PluginProcessor::paramId(int channel, const tavo::host::ParamDef& def) {
    if (channel < 0 || (tavo::kSingleEdition && channel == 0)) return toJuce(def.id);
    return "c" + juce::String(channel + 1) + "_" + toJuce(def.id);
}

std::vector<std::pair<int, const tavo::host::ParamDef*>> PluginProcessor::hostParamOrder() {
    // The single edition has no independent noise, no mute and no solo: its
    // other engine channels stay muted and nothing may unmute them.
    const auto kept = [](const tavo::host::ParamDef& def) {
        if (!tavo::kSingleEdition) return true;
        return def.index != tavo::host::kNoiseIndependent && def.index != tavo::host::kMute &&
               def.index != tavo::host::kSolo;
    };
    std::vector<std::pair<int, const tavo::host::ParamDef*>> order;
    for (const auto& def : tavo::host::globalParams())
        if (kept(def)) order.emplace_back(-1, &def);
    for (int c = 0; c < kExposedChannels; ++c)
        for (const auto& def : tavo::host::channelParams())
            if (kept(def)) order.emplace_back(c, &def);
    return order;
}

juce::AudioProcessorValueTreeState::ParameterLayout PluginProcessor::createLayout() {
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto& [channel, def] : hostParamOrder()) layout.add(makeParameter(this, channel, *def));
    return layout;
}
