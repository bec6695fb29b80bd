// Placeholder definitions of the previews, the saved state, undo and redo and
// the kit and channel loads, so that the processor links and runs before they
// exist. Each is replaced, and this file removed, when its own file lands.

#include "plugin/PluginProcessor.h"

PluginProcessor::PreviewVoice::PreviewVoice(int hits) : count(hits) {}

void PluginProcessor::PreviewVoice::render(int64_t, float&, float&) { done = true; }

std::unique_ptr<PluginProcessor::PreviewVoice> PluginProcessor::makePreview(int count) const {
    return std::make_unique<PreviewVoice>(count);
}

void PluginProcessor::stopPreview() {
    delete pendingPreview.exchange(nullptr);
    stopPreviews.store(true);
    collectPreviews();
}

void PluginProcessor::collectPreviews() {
    for (auto& slot : retiredPreviews) delete slot.exchange(nullptr);
}

void PluginProcessor::handOverPreviews(int64_t, double, bool) {}

void PluginProcessor::getStateInformation(juce::MemoryBlock& destData) { destData.reset(); }

void PluginProcessor::setStateInformation(const void*, int) {}

PluginProcessor::Snapshot PluginProcessor::snapshot() const { return {}; }

void PluginProcessor::restore(const Snapshot&) {}

void PluginProcessor::beginEdit() { ++editDepth; }

void PluginProcessor::endEdit() {
    if (editDepth > 0) --editDepth;
}

void PluginProcessor::undo() {}

void PluginProcessor::redo() {}

bool PluginProcessor::canUndo() const { return !undoStack.empty(); }

bool PluginProcessor::canRedo() const { return !redoStack.empty(); }

void PluginProcessor::loadKit(const Kit&) {}

void PluginProcessor::loadChannel(int, const tavo::ChannelParams&, int, bool, std::optional<juce::String>) {}

Kit PluginProcessor::currentKit() const { return {}; }
