// Snapshots of everything an edit can change, edit brackets, and the undo and
// redo stacks (message thread). Only the outermost bracket compares the state
// before and after; a changed state becomes one undo step.

#include "plugin/HostValue.h"
#include "plugin/PluginProcessor.h"

#include <algorithm>

namespace {

// undoStack and redoStack together never hold more than this.
constexpr size_t kMaxUndoSteps = 200;

}  // namespace

// Values are stored by position in hostParams, so a row without a parameter still adds a 0 to keep
// later rows aligned.
PluginProcessor::Snapshot PluginProcessor::snapshot() const {
    Snapshot s;
    s.values.reserve(hostParams.size());
    for (const HostParam& row : hostParams)
        s.values.push_back(row.parameter != nullptr ? hostvalue::current(*row.parameter) : 0);
    for (int c = 0; c < kChannels; ++c)
        s.velocityCurve[static_cast<size_t>(c)] = velocityCurve[c].load();
    s.kitName = kitName;
    s.channelNames = channelNames;
    s.presetBank = presetBank;
    s.presetIndex = presetIndex;
    s.presetRandom = presetRandom;
    return s;
}

void PluginProcessor::restore(const Snapshot& s) {
    // Values are matched to rows by position alone, so a snapshot of another length is ignored
    // whole.
    if (s.values.size() != hostParams.size())
        return;
    // The writes sit between two increments of sequence, the same bracket setStateInformation
    // uses; a new restored field belongs inside it.
    sequence.fetch_add(1);
    for (size_t i = 0; i < hostParams.size(); ++i) {
        auto* parameter = hostParams[i].parameter;
        if (parameter != nullptr && s.values[i] != hostvalue::current(*parameter))
            hostvalue::write(*parameter, s.values[i]);
    }
    for (int c = 0; c < kExposedChannels; ++c)
        velocityCurve[c].store(std::clamp(s.velocityCurve[static_cast<size_t>(c)], 0, Kit::kMaxVelocityCurve));
    kitName = s.kitName;
    channelNames = s.channelNames;
    presetRandom = s.presetRandom;
    presetBank = s.presetBank;
    presetIndex = s.presetIndex;
    sequence.fetch_add(1);
    // Kit name, channel names and velocity curves are not host parameters, so the host is told of
    // the change separately.
    updateHostDisplay(hostvalue::nonParameterChange());
}

void PluginProcessor::beginEdit() {
    // Two nested calls take the depth from 0 to 1 to 2, and only the first takes the snapshot.
    if (editDepth++ == 0)
        editStart = snapshot();
}

void PluginProcessor::endEdit() {
    if (editDepth == 0)
        return;
    if (--editDepth > 0)
        return;
    // An edit that ends where it began adds no step and leaves the redo stack usable.
    if (snapshot() == editStart)
        return;
    undoStack.push_back(std::move(editStart));
    if (undoStack.size() > kMaxUndoSteps)
        undoStack.erase(undoStack.begin());
    redoStack.clear();
}

void PluginProcessor::undo() {
    stepHistory(undoStack, redoStack);
}

void PluginProcessor::redo() {
    stepHistory(redoStack, undoStack);
}

// Swaps the present state for the top of one stack, so the total of both stacks stays the same and
// needs no limit here. Refused inside an open bracket, whose endEdit would otherwise record the
// step as a new edit.
void PluginProcessor::stepHistory(std::vector<Snapshot>& from, std::vector<Snapshot>& to) {
    if (from.empty() || editDepth > 0)
        return;
    to.push_back(snapshot());
    const Snapshot s = std::move(from.back());
    from.pop_back();
    restore(s);
}

bool PluginProcessor::canUndo() const { return !undoStack.empty(); }

bool PluginProcessor::canRedo() const { return !redoStack.empty(); }
