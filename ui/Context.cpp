/*
 * Turns a channel and parameter index into the processor's host parameter and reads its integer
 * value. param() looks in the cache first, then takes the definition from findDef() and asks the
 * processor for the parameter with the id made from it.
 */
#include "ui/Context.h"

#include "plugin/HostParams.h"
#include "plugin/HostValue.h"
#include "plugin/PluginProcessor.h"

namespace ui {

const tavo::host::ParamDef* findDef(int index, bool& global) {
    if (index >= tavo::host::kMasterLevel && index <= tavo::host::kEchoDivision) {
        const auto defs = tavo::host::globalParams();
        // The kit-wide definitions are taken by position, so globalParams() must list them in
        // index order from kMasterLevel: index 104 is row 2.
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
            PluginProcessor::paramId(global || tavo::kSingleEdition ? -1 : channel, *def));
    // A null answer stays too, so a pair asked for while there is no processor keeps answering
    // null.
    cache.emplace(key, result);
    return result;
}

int Context::valueOf(const juce::RangedAudioParameter* parameter) {
    return parameter == nullptr ? 0 : hostvalue::current(*parameter);
}


}  // namespace ui
