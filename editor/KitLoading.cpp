/*
 * Finds the kit or takes the sound to load, then makes all its changes to the processor between
 * one beginEdit() and the matching endEdit().
 */
#include "editor/KitLoading.h"

#include "plugin/PluginProcessor.h"

namespace loading {

bool loadBankKit(PluginProcessor& processor, int bank, int index) {
    // The kit is copied and its indexes are checked before the edit begins, so the early returns
    // leave no edit open.
    Kit kit;
    if (bank == PluginProcessor::kPresetUserBank) {
        if (index < 0 || index >= UserBank::kNumSlots)
            return false;
        kit = processor.userBank.kit(index);
    } else {
        const auto& banks = presets::kitBanks();
        if (bank < 0 || bank >= static_cast<int>(banks.size()))
            return false;
        const auto& kits = banks[static_cast<size_t>(bank)].kits;
        if (index < 0 || index >= static_cast<int>(kits.size()))
            return false;
        kit = kits[static_cast<size_t>(index)].kit;
    }
    processor.beginEdit();
    processor.loadKit(kit);
    // The source is recorded before endEdit(), so it belongs to the same edit as the kit's values.
    processor.presetBank = bank;
    processor.presetIndex = index;
    processor.presetRandom = false;
    processor.endEdit();
    return true;
}

void loadSound(PluginProcessor& processor, const Sound& sound, int channel) {
    if (channel < 0 || channel >= PluginProcessor::kChannels)
        return;
    processor.beginEdit();
    processor.loadChannel(channel, sound.params, sound.velocityCurve, false, sound.channelName);
    processor.endEdit();
}

}  // namespace loading
