#include "ui/Context.h"

#include "plugin/HostParams.h"
#include "plugin/HostValue.h"
#include "plugin/PluginProcessor.h"

namespace ui {

namespace {

constexpr int kChannels = 6;

}  // namespace

const tavo::host::ParamDef* findDef(int index, bool& global) {
    if (index >= tavo::host::kMasterLevel && index <= tavo::host::kEchoDivision) {
        const auto defs = tavo::host::globalParams();
        const auto row = static_cast<size_t>(index - tavo::host::kMasterLevel);
        if (row < defs.size()) {
            global = true;
            return &defs[row];
        }
        return nullptr;
    }
    for (const auto& def : tavo::host::channelParams()) {
        if (def.index == index) {
            global = false;
            return &def;
        }
    }
    return nullptr;
}

Context::Context(PluginProcessor* processorToUse, PluginEditor* editorThatOwnsThis)
    : processor(processorToUse), editor(editorThatOwnsThis) {}

juce::RangedAudioParameter* Context::param(int channel, int index) const {
    const int key = cacheKey(channel, index);
    if (const auto found = cache.find(key); found != cache.end())
        return found->second;

    juce::RangedAudioParameter* result = nullptr;
    bool global = false;
    if (const auto* def = findDef(index, global); def != nullptr && processor != nullptr)
        result = processor->parameters.getParameter(
            PluginProcessor::paramId(global ? -1 : channel, *def));
    cache.emplace(key, result);
    return result;
}

int Context::valueOf(const juce::RangedAudioParameter* parameter) {
    return parameter == nullptr ? 0 : hostvalue::current(*parameter);
}

Context::TickScope::TickScope(const Context& c) : context(c) {
    context.tickMuted.fill(-1);
    context.tickOpen = true;
}

Context::TickScope::~TickScope() { context.tickOpen = false; }

bool Context::muted(int channel) const {
    if (!tickOpen || channel < 0 || channel >= kChannels)
        return mutedNow(channel);
    auto& known = tickMuted[static_cast<size_t>(channel)];
    if (known < 0)
        known = mutedNow(channel) ? 1 : 0;
    return known != 0;
}

bool Context::mutedNow(int channel) const {
    if (channel < 0)
        return false;
    if (valueOf(param(channel, tavo::host::kMute)) != 0)
        return true;
    bool anySolo = false;
    for (int c = 0; c < kChannels && !anySolo; ++c)
        anySolo = valueOf(param(c, tavo::host::kSolo)) != 0;
    if (!anySolo)
        return false;
    return valueOf(param(channel, tavo::host::kSolo)) == 0;
}

juce::String Context::tag(int channel) const {
    if (channel < 0)
        return {};
    if (valueOf(param(channel, tavo::host::kMute)) != 0)
        return "MUTED";
    if (valueOf(param(channel, tavo::host::kSolo)) != 0)
        return "SOLO";
    if (muted(channel))
        return "SILENT";
    return {};
}

}  // namespace ui
